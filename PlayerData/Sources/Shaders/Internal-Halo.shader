// Halos: the vertex colour added to the frame, falling off from the centre of each halo's square
// (its texture coordinate 0.5, 0.5) to nothing at the rim; depth-tested, not written.
Shader "Hidden/Internal-Halo" {
SubShader {
  Tags { "ForceSupported" = "True" }
  Pass {
    ZTest LEqual
    ZWrite Off
    Cull Off
    Blend One One
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in lowp vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    highp float d = clamp(1.0 - length(xlv_TEXCOORD0 * 2.0 - 1.0), 0.0, 1.0);
    _glesFragData = xlv_COLOR * (d * d);
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 xlv_COLOR;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp float d = clamp(1.0 - length(xlv_TEXCOORD0 * 2.0 - 1.0), 0.0, 1.0);
    gl_FragColor = xlv_COLOR * (d * d);
}
#endif
"
      }
    }
  }
}
}
