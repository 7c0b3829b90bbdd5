// UI elements: the texture times the vertex colour, unlit, blended over what is behind.
// Masks write and test the stencil through the _Stencil properties; the canvas sets
// orvex_GUIZTestMode (always for overlays, less-equal for camera and world canvases).
Shader "UI/Default" {
Properties {
  _MainTex ("Texture", 2D) = "white" {}
  _StencilComp ("Stencil comparison", Float) = 8
  _Stencil ("Stencil reference", Float) = 0
  _StencilOp ("Stencil operation", Float) = 0
  _StencilWriteMask ("Stencil write mask", Float) = 255
  _StencilReadMask ("Stencil read mask", Float) = 255
  _ColorMask ("Colour mask", Float) = 15
}
SubShader {
  Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
  Pass {
    Stencil {
      Ref [_Stencil]
      Comp [_StencilComp]
      Pass [_StencilOp]
      ReadMask [_StencilReadMask]
      WriteMask [_StencilWriteMask]
    }
    Cull Off
    Lighting Off
    ZWrite Off
    ZTest [orvex_GUIZTestMode]
    Blend SrcAlpha OneMinusSrcAlpha
    ColorMask [_ColorMask]
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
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
uniform sampler2D _MainTex;
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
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
uniform sampler2D _MainTex;
varying lowp vec4 xlv_COLOR;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
}
#endif
"
      }
    }
  }
}
}
