// Terrain grass meshes: waving with the wind, tinted, faded out towards the detail distance, both
// sides drawn, lit per vertex by the ambient sky colour and the main directional light.
Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
Properties {
  _WavingTint ("Fade Color", Color) = (0.7, 0.6, 0.5, 0)
  _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
  _WaveAndDistance ("Wave and distance", Vector) = (12, 3.6, 1, 1)
  _Cutoff ("Cutoff", Float) = 0.5
}
SubShader {
  Tags { "Queue"="Geometry+200" "IgnoreProjector"="True" "RenderType"="Grass" }
  Pass {
    Name "FORWARD"
    Tags { "LightMode"="ForwardBase" }
    Cull Off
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
in vec4 _glesColor;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 _WaveAndDistance;
uniform highp vec4 _CameraPosition;
uniform lowp vec4 _WavingTint;
out highp vec2 xlv_TEXCOORD0;
out lowp vec3 xlv_LIGHT;
out lowp vec4 xlv_COLOR;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    highp vec3 n = normalize((vec4(_glesNormal, 0.0) * _World2Object).xyz);
    xlv_LIGHT = orvex_AmbientSky.rgb + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    // grass sways with the wave time, by its height (the colour's alpha), and fades out towards
    // the detail distance
    highp vec4 vertex = _glesVertex;
    highp float wave = sin(_WaveAndDistance.x * 6.2831853 + (vertex.x + vertex.z) * _WaveAndDistance.y);
    vertex.xz += wave * _WaveAndDistance.z * 0.1 * _glesColor.a;
    highp vec3 offset = vertex.xyz - _CameraPosition.xyz;
    highp float fade = clamp(2.0 * (_WaveAndDistance.w - dot(offset, offset)) * _CameraPosition.w, 0.0, 1.0);
    lowp vec3 tint = mix(vec3(1.0), _WavingTint.rgb, 0.5 + 0.5 * wave);
    xlv_COLOR = vec4(_glesColor.rgb * tint, fade);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = glstate_matrix_mvp * vertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
in highp vec2 xlv_TEXCOORD0;
in lowp vec3 xlv_LIGHT;
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * vec4(xlv_COLOR.rgb, 1.0);
    albedo.a *= xlv_COLOR.a;
    if (albedo.a < _Cutoff)
        discard;
    _glesFragData = vec4(albedo.rgb * xlv_LIGHT, 1.0);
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
attribute vec4 _glesColor;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 _WaveAndDistance;
uniform highp vec4 _CameraPosition;
uniform lowp vec4 _WavingTint;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec3 xlv_LIGHT;
varying lowp vec4 xlv_COLOR;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    highp vec3 n = normalize((vec4(_glesNormal, 0.0) * _World2Object).xyz);
    xlv_LIGHT = orvex_AmbientSky.rgb + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    // grass sways with the wave time, by its height (the colour's alpha), and fades out towards
    // the detail distance
    highp vec4 vertex = _glesVertex;
    highp float wave = sin(_WaveAndDistance.x * 6.2831853 + (vertex.x + vertex.z) * _WaveAndDistance.y);
    vertex.xz += wave * _WaveAndDistance.z * 0.1 * _glesColor.a;
    highp vec3 offset = vertex.xyz - _CameraPosition.xyz;
    highp float fade = clamp(2.0 * (_WaveAndDistance.w - dot(offset, offset)) * _CameraPosition.w, 0.0, 1.0);
    lowp vec3 tint = mix(vec3(1.0), _WavingTint.rgb, 0.5 + 0.5 * wave);
    xlv_COLOR = vec4(_glesColor.rgb * tint, fade);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = glstate_matrix_mvp * vertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec3 xlv_LIGHT;
varying lowp vec4 xlv_COLOR;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * vec4(xlv_COLOR.rgb, 1.0);
    albedo.a *= xlv_COLOR.a;
    if (albedo.a < _Cutoff)
        discard;
    gl_FragColor = vec4(albedo.rgb * xlv_LIGHT, 1.0);
}
#endif
"
      }
    }
  }
}
Fallback off
}
