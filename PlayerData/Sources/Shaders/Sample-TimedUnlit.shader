// The texture times a colour, without lighting, scrolled along v by a script-fed timer (animated water).
Shader "Sample/TimedUnlit" {
Properties {
  _MainTex ("Base (RGB)", 2D) = "white" {}
  _Color ("Main Color", Color) = (1, 1, 1, 1)
  _QVmodtimer ("Timer", Float) = 0
}
SubShader {
  Pass {
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
uniform highp float _QVmodtimer;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw + vec2(0.0, 0.05 * _QVmodtimer);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = texture(_MainTex, xlv_TEXCOORD0) * _Color;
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
uniform highp float _QVmodtimer;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw + vec2(0.0, 0.05 * _QVmodtimer);
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
}
#endif
"
      }
    }
  }
}
}
