// One colour, no lighting (the GI debug view's frame and chart lines).
Shader "Unlit/Color" {
Properties {
  _Color ("Main Color", Color) = (1, 1, 1, 1)
}
SubShader {
  Pass {
    ZTest Always
    ZWrite Off
    Cull Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = _Color;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main()
{
    gl_FragColor = _Color;
}
#endif
"
      }
    }
  }
}
}
