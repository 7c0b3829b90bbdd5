// Legacy terrain trees: the mesh scaled, bent and squashed by the terrain's per-tree properties
// ("_TreeInstanceScale", "_TerrainEngineBendTree", "_SquashPlaneNormal", "_SquashAmount"),
// coloured by "_Color" and "_TreeInstanceColor" and lit per vertex by the ambient sky colour and
// the terrain's four tree lights. Its billboard shader draws the same colours unbent.
Shader "Nature/Terrain/Legacy Tree" {
Properties {
  _Color ("Main Color", Color) = (1, 1, 1, 1)
  _MainTex ("Base", 2D) = "white" {}
  _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.3
  _TreeInstanceColor ("Instance colour", Vector) = (1, 1, 1, 1)
  _TreeInstanceScale ("Instance scale", Vector) = (1, 1, 1, 1)
  _SquashPlaneNormal ("Squash plane", Vector) = (0, 0, 1, 0)
  _SquashAmount ("Squash", Float) = 1
}
SubShader {
  Tags { "RenderType"="Opaque" }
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
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _TreeInstanceScale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform lowp vec4 orvex_AmbientSky;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform lowp vec4 _TerrainTreeLightColors0;
uniform lowp vec4 _TerrainTreeLightColors1;
uniform lowp vec4 _TerrainTreeLightColors2;
uniform lowp vec4 _TerrainTreeLightColors3;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out lowp vec3 xlv_LIGHT;
void main()
{
    // a rotation keeps 1 in its corner; the matrix is unset outside the terrain's own draws (the
    // imposter pass), and those draw the tree unbent
    highp mat4 bend = _TerrainEngineBendTree[3][3] > 0.5 ? _TerrainEngineBendTree : mat4(1.0);
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _TreeInstanceScale.xyz, 0.0)).xyz;
    // across the fade band the tree flattens onto the plane facing the camera
    highp float side = dot(p, _SquashPlaneNormal.xyz) + _SquashPlaneNormal.w;
    highp vec3 squashed = p - side * _SquashPlaneNormal.xyz;
    p = mix(squashed, p, _SquashAmount);
    highp vec3 n = normalize((vec4((bend * vec4(_glesNormal, 0.0)).xyz, 0.0) * _World2Object).xyz);
    xlv_LIGHT = orvex_AmbientSky.rgb
              + _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz))
              + _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz))
              + _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz))
              + _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp vec4 _TreeInstanceColor;
uniform lowp float _Cutoff;
in highp vec2 xlv_TEXCOORD0;
in lowp vec3 xlv_LIGHT;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color * _TreeInstanceColor;
    if (albedo.a < _Cutoff)
        discard;
    // opaque, so that the imposter's strip keeps the tree and not the background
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
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _TreeInstanceScale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform lowp vec4 orvex_AmbientSky;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform lowp vec4 _TerrainTreeLightColors0;
uniform lowp vec4 _TerrainTreeLightColors1;
uniform lowp vec4 _TerrainTreeLightColors2;
uniform lowp vec4 _TerrainTreeLightColors3;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec3 xlv_LIGHT;
void main()
{
    // a rotation keeps 1 in its corner; the matrix is unset outside the terrain's own draws (the
    // imposter pass), and those draw the tree unbent
    highp mat4 bend = _TerrainEngineBendTree[3][3] > 0.5 ? _TerrainEngineBendTree : mat4(1.0);
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _TreeInstanceScale.xyz, 0.0)).xyz;
    // across the fade band the tree flattens onto the plane facing the camera
    highp float side = dot(p, _SquashPlaneNormal.xyz) + _SquashPlaneNormal.w;
    highp vec3 squashed = p - side * _SquashPlaneNormal.xyz;
    p = mix(squashed, p, _SquashAmount);
    highp vec3 n = normalize((vec4((bend * vec4(_glesNormal, 0.0)).xyz, 0.0) * _World2Object).xyz);
    xlv_LIGHT = orvex_AmbientSky.rgb
              + _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz))
              + _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz))
              + _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz))
              + _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp vec4 _TreeInstanceColor;
uniform lowp float _Cutoff;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec3 xlv_LIGHT;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color * _TreeInstanceColor;
    if (albedo.a < _Cutoff)
        discard;
    // opaque, so that the imposter's strip keeps the tree and not the background
    gl_FragColor = vec4(albedo.rgb * xlv_LIGHT, 1.0);
}
#endif
"
      }
    }
  }
}
Dependency "BillboardShader" = "Diffuse"
Fallback off
}
