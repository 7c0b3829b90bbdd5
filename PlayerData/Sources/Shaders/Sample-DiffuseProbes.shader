// Lambert lighting for probe-lit renderers: the renderer's light-probe SH evaluated at the normal
// and the main directional light in the base pass, one more light per additive pass.
Shader "Sample/DiffuseProbes" {
Properties {
  _Color ("Main Color", Color) = (1, 1, 1, 1)
  _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
  Tags { "RenderType"="Opaque" }
  LOD 200
  Pass {
    Name "FORWARD"
    Tags { "LightMode"="ForwardBase" }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
in vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
uniform highp vec4 orvex_SHAr;
uniform highp vec4 orvex_SHAg;
uniform highp vec4 orvex_SHAb;
uniform highp vec4 orvex_SHBr;
uniform highp vec4 orvex_SHBg;
uniform highp vec4 orvex_SHBb;
uniform highp vec4 orvex_SHC;
// second-order SH at a unit normal: constant and linear terms, quadratic terms, the x2 - y2 term
highp vec3 ShadeSH9(highp vec4 n)
{
    highp vec3 linear = vec3(dot(orvex_SHAr, n), dot(orvex_SHAg, n), dot(orvex_SHAb, n));
    highp vec4 b = n.xyzz * n.yzzx;
    highp vec3 quadratic = vec3(dot(orvex_SHBr, b), dot(orvex_SHBg, b), dot(orvex_SHBb, b));
    return linear + quadratic + orvex_SHC.rgb * (n.x * n.x - n.y * n.y);
}
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    highp vec3 probes = max(ShadeSH9(vec4(n, 1.0)), vec3(0.0));
    _glesFragData = vec4(albedo.rgb * (probes + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
attribute vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
uniform highp vec4 orvex_SHAr;
uniform highp vec4 orvex_SHAg;
uniform highp vec4 orvex_SHAb;
uniform highp vec4 orvex_SHBr;
uniform highp vec4 orvex_SHBg;
uniform highp vec4 orvex_SHBb;
uniform highp vec4 orvex_SHC;
// second-order SH at a unit normal: constant and linear terms, quadratic terms, the x2 - y2 term
highp vec3 ShadeSH9(highp vec4 n)
{
    highp vec3 linear = vec3(dot(orvex_SHAr, n), dot(orvex_SHAg, n), dot(orvex_SHAb, n));
    highp vec4 b = n.xyzz * n.yzzx;
    highp vec3 quadratic = vec3(dot(orvex_SHBr, b), dot(orvex_SHBg, b), dot(orvex_SHBb, b));
    return linear + quadratic + orvex_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    highp vec3 probes = max(ShadeSH9(vec4(n, 1.0)), vec3(0.0));
    gl_FragColor = vec4(albedo.rgb * (probes + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
"
      }
    }
  }
  Pass {
    Name "FORWARD_DELTA"
    Tags { "LightMode"="ForwardAdd" }
    Blend One One
    ZWrite Off
    Program "vp" {
      SubProgram "gles3" {
        Keywords { "DIRECTIONAL" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
in vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    _glesFragData = vec4(albedo.rgb * _LightColor0.rgb * diffuse, 0.0);
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "DIRECTIONAL" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
attribute vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * diffuse, 0.0);
}
#endif
"
      }
      SubProgram "gles3" {
        Keywords { "POINT" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
in vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
uniform highp mat4 _LightMatrix0;
// the attenuation ramp, by squared distance in light space (Alpha8)
uniform sampler2D _LightTexture0;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 l = normalize(_WorldSpaceLightPos0.xyz - xlv_WORLDPOS);
    highp vec3 lc = (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xyz;
    lowp float attenuation = texture(_LightTexture0, vec2(dot(lc, lc))).a;
    lowp float diffuse = max(0.0, dot(n, l));
    _glesFragData = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation), 0.0);
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "POINT" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
attribute vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
uniform highp mat4 _LightMatrix0;
// the attenuation ramp, by squared distance in light space (Alpha8)
uniform sampler2D _LightTexture0;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 l = normalize(_WorldSpaceLightPos0.xyz - xlv_WORLDPOS);
    highp vec3 lc = (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xyz;
    lowp float attenuation = texture2D(_LightTexture0, vec2(dot(lc, lc))).a;
    lowp float diffuse = max(0.0, dot(n, l));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation), 0.0);
}
#endif
"
      }
    }
  }
}
Fallback "Sample/Diffuse"
}
