// A sky of six flat faces: pass i draws cube face i (+Z, -Z, +X, -X, +Y, -Y) with its own texture.
Shader "Sample/Skybox6" {
Properties {
  _FrontTex ("Front", 2D) = "white" {}
  _BackTex ("Back", 2D) = "white" {}
  _LeftTex ("Left", 2D) = "white" {}
  _RightTex ("Right", 2D) = "white" {}
  _UpTex ("Up", 2D) = "white" {}
  _DownTex ("Down", 2D) = "white" {}
}
SubShader {
  Tags { "Queue"="Background" "RenderType"="Background" }
  Pass {
    ZWrite Off Cull Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _FrontTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = texture(_FrontTex, xlv_TEXCOORD0);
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
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _FrontTex;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_FragColor = texture2D(_FrontTex, xlv_TEXCOORD0);
}
#endif
"
      }
    }
  }
  Pass {
    ZWrite Off Cull Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _BackTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = texture(_BackTex, xlv_TEXCOORD0);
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
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _BackTex;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_FragColor = texture2D(_BackTex, xlv_TEXCOORD0);
}
#endif
"
      }
    }
  }
  Pass {
    ZWrite Off Cull Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _LeftTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = texture(_LeftTex, xlv_TEXCOORD0);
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
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _LeftTex;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_FragColor = texture2D(_LeftTex, xlv_TEXCOORD0);
}
#endif
"
      }
    }
  }
  Pass {
    ZWrite Off Cull Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _RightTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = texture(_RightTex, xlv_TEXCOORD0);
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
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _RightTex;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_FragColor = texture2D(_RightTex, xlv_TEXCOORD0);
}
#endif
"
      }
    }
  }
  Pass {
    ZWrite Off Cull Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _UpTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = texture(_UpTex, xlv_TEXCOORD0);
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
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _UpTex;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_FragColor = texture2D(_UpTex, xlv_TEXCOORD0);
}
#endif
"
      }
    }
  }
  Pass {
    ZWrite Off Cull Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _DownTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = texture(_DownTex, xlv_TEXCOORD0);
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
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _DownTex;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_FragColor = texture2D(_DownTex, xlv_TEXCOORD0);
}
#endif
"
      }
    }
  }
}
}
