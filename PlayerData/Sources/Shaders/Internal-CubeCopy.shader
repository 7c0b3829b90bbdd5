// Copies a cube map's mip, at a fractional source level where the device can.
Shader "Hidden/CubeCopy" {
Properties {
  _MainTex ("Source", Cube) = "" {}
  _Level ("Level", Float) = 0
}
SubShader {
  Pass {
    ZTest Always Cull Off ZWrite Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in highp vec3 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
uniform lowp samplerCube _MainTex;
uniform highp float _Level;
void main()
{
    _glesFragData = textureLod(_MainTex, xlv_TEXCOORD0, _Level);
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying highp vec3 xlv_TEXCOORD0;
uniform lowp samplerCube _MainTex;
void main()
{
    gl_FragColor = textureCube(_MainTex, xlv_TEXCOORD0);
}
#endif
"
      }
    }
  }
}
}
