// A blob shadow for projectors: darkens what it lands on by the texture's alpha, towards
// _ShadowColor, fading out towards the far plane; nothing behind the projector.
Shader "Sample/Blob Projector" {
Properties {
  _ShadowColor ("Shadow Color", Color) = (0, 0, 0, 1)
  _ShadowTex ("Blob (A)", 2D) = "white" {}
}
SubShader {
  Tags { "IgnoreProjector"="True" }
  Pass {
    ZWrite Off
    Offset -1, -1
    Blend DstColor Zero
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Projector;
uniform highp mat4 _ProjectorClip;
out highp vec4 xlv_TEXCOORD0;
out highp float xlv_TEXCOORD1;
void main()
{
    xlv_TEXCOORD0 = _Projector * _glesVertex;
    xlv_TEXCOORD1 = (_ProjectorClip * _glesVertex).x;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _ShadowTex;
uniform lowp vec4 _ShadowColor;
in highp vec4 xlv_TEXCOORD0;
in highp float xlv_TEXCOORD1;
out lowp vec4 _glesFragData;
void main()
{
    // behind the projector (w <= 0) or past its far plane the blob is gone
    lowp float inside = step(0.0, xlv_TEXCOORD0.w) * clamp(1.0 - xlv_TEXCOORD1, 0.0, 1.0);
    lowp float blob = textureProj(_ShadowTex, xlv_TEXCOORD0).a * inside;
    _glesFragData = mix(vec4(1.0), _ShadowColor, blob);
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Projector;
uniform highp mat4 _ProjectorClip;
varying highp vec4 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    xlv_TEXCOORD0 = _Projector * _glesVertex;
    xlv_TEXCOORD1 = (_ProjectorClip * _glesVertex).x;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _ShadowTex;
uniform lowp vec4 _ShadowColor;
varying highp vec4 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    // behind the projector (w <= 0) or past its far plane the blob is gone
    lowp float inside = step(0.0, xlv_TEXCOORD0.w) * clamp(1.0 - xlv_TEXCOORD1, 0.0, 1.0);
    lowp float blob = texture2DProj(_ShadowTex, xlv_TEXCOORD0).a * inside;
    gl_FragColor = mix(vec4(1.0), _ShadowColor, blob);
}
#endif
"
      }
    }
  }
}
}
