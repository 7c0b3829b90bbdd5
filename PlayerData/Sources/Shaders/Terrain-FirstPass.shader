// The terrain's first splat pass: four layers blended by the control map's channels, lit per
// vertex by the ambient sky colour and the main directional light. The other passes add theirs
// with the add-pass shader; distant patches use the base-map shader over the blended base map.
Shader "Nature/Terrain/Diffuse" {
Properties {
  _Control ("Control (RGBA)", 2D) = "red" {}
  _Splat3 ("Layer 3 (A)", 2D) = "white" {}
  _Splat2 ("Layer 2 (B)", 2D) = "white" {}
  _Splat1 ("Layer 1 (G)", 2D) = "white" {}
  _Splat0 ("Layer 0 (R)", 2D) = "white" {}
  _MainTex ("BaseMap (RGB)", 2D) = "white" {}
  _Color ("Main Color", Color) = (1, 1, 1, 1)
}
SubShader {
  Tags { "SplatCount"="4" "Queue"="Geometry-100" "RenderType"="Opaque" }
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
uniform highp vec4 _Control_ST;
out highp vec2 xlv_TEXCOORD0;
out lowp vec3 xlv_LIGHT;
out highp vec2 xlv_TEXCOORD1;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    highp vec3 n = normalize((vec4(_glesNormal, 0.0) * _World2Object).xyz);
    xlv_LIGHT = orvex_AmbientSky.rgb + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord0.xy * _Control_ST.xy + _Control_ST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in lowp vec3 xlv_LIGHT;
out lowp vec4 _glesFragData;
void main()
{
    // four layers weighted by the control map's channels
    lowp vec4 control = texture(_Control, xlv_TEXCOORD1);
    lowp vec3 albedo = control.r * texture(_Splat0, xlv_TEXCOORD0 * _Splat0_ST.xy + _Splat0_ST.zw).rgb;
    albedo += control.g * texture(_Splat1, xlv_TEXCOORD0 * _Splat1_ST.xy + _Splat1_ST.zw).rgb;
    albedo += control.b * texture(_Splat2, xlv_TEXCOORD0 * _Splat2_ST.xy + _Splat2_ST.zw).rgb;
    albedo += control.a * texture(_Splat3, xlv_TEXCOORD0 * _Splat3_ST.xy + _Splat3_ST.zw).rgb;
    _glesFragData = vec4(albedo * xlv_LIGHT, 0.0);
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
uniform highp vec4 _Control_ST;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec3 xlv_LIGHT;
varying highp vec2 xlv_TEXCOORD1;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    highp vec3 n = normalize((vec4(_glesNormal, 0.0) * _World2Object).xyz);
    xlv_LIGHT = orvex_AmbientSky.rgb + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord0.xy * _Control_ST.xy + _Control_ST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
varying lowp vec3 xlv_LIGHT;
void main()
{
    // four layers weighted by the control map's channels
    lowp vec4 control = texture2D(_Control, xlv_TEXCOORD1);
    lowp vec3 albedo = control.r * texture2D(_Splat0, xlv_TEXCOORD0 * _Splat0_ST.xy + _Splat0_ST.zw).rgb;
    albedo += control.g * texture2D(_Splat1, xlv_TEXCOORD0 * _Splat1_ST.xy + _Splat1_ST.zw).rgb;
    albedo += control.b * texture2D(_Splat2, xlv_TEXCOORD0 * _Splat2_ST.xy + _Splat2_ST.zw).rgb;
    albedo += control.a * texture2D(_Splat3, xlv_TEXCOORD0 * _Splat3_ST.xy + _Splat3_ST.zw).rgb;
    gl_FragColor = vec4(albedo * xlv_LIGHT, 0.0);
}
#endif
"
      }
    }
  }
}
Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"
Dependency "BaseMapShader" = "Diffuse"
Fallback "Diffuse"
}
