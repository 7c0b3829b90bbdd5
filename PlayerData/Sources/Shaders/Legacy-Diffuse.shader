// The plain lit texture: the ambient sky colour and the main directional light, per vertex. The
// terrain draws its distant patches with it over the base map, and falls back to it when a terrain
// shader is missing.
Shader "Diffuse" {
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
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _World2Object;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvex_AmbientSky;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out lowp vec3 xlv_LIGHT;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    highp vec3 n = normalize((vec4(_glesNormal, 0.0) * _World2Object).xyz);
    xlv_LIGHT = orvex_AmbientSky.rgb + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
in highp vec2 xlv_TEXCOORD0;
in lowp vec3 xlv_LIGHT;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    _glesFragData = vec4(albedo.rgb * xlv_LIGHT, albedo.a);
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _World2Object;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvex_AmbientSky;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec3 xlv_LIGHT;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    highp vec3 n = normalize((vec4(_glesNormal, 0.0) * _World2Object).xyz);
    xlv_LIGHT = orvex_AmbientSky.rgb + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec3 xlv_LIGHT;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    gl_FragColor = vec4(albedo.rgb * xlv_LIGHT, albedo.a);
}
#endif
"
      }
    }
  }
}
}
