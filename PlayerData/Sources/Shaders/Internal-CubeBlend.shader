// The mix of two cube maps (_value is the weight of _TexB), one mip at a time.
Shader "Hidden/CubeBlend" {
Properties {
  _TexA ("A", Cube) = "" {}
  _TexB ("B", Cube) = "" {}
  _value ("Value", Float) = 0.5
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
uniform lowp samplerCube _TexA;
uniform lowp samplerCube _TexB;
uniform highp float _value;
uniform highp float _Level;
void main()
{
    _glesFragData = mix(textureLod(_TexA, xlv_TEXCOORD0, _Level), textureLod(_TexB, xlv_TEXCOORD0, _Level), _value);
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
uniform lowp samplerCube _TexA;
uniform lowp samplerCube _TexB;
uniform highp float _value;
void main()
{
    gl_FragColor = mix(textureCube(_TexA, xlv_TEXCOORD0), textureCube(_TexB, xlv_TEXCOORD0), _value);
}
#endif
"
      }
    }
  }
}
}
