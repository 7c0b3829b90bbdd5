// The popup blur's five passes over "_MainTex": 0 halves the image (four bilinear taps), 1 and 2
// blur it vertically and horizontally (seven-tap Gaussian), 3 and 4 the alternative pair (five-tap
// box); the taps are spread by "_Parameter".x texels. No blending, no depth test or write.
Shader "Hidden/FastBlur" {
Properties {
  _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
  // downsample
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0;
    vec4 c = texture(_MainTex, uv + _MainTex_TexelSize.xy * vec2(0.5, 0.5));
    c += texture(_MainTex, uv + _MainTex_TexelSize.xy * vec2(-0.5, 0.5));
    c += texture(_MainTex, uv + _MainTex_TexelSize.xy * vec2(0.5, -0.5));
    c += texture(_MainTex, uv + _MainTex_TexelSize.xy * vec2(-0.5, -0.5));
    _glesFragData = c * 0.25;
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0;
    vec4 c = texture2D(_MainTex, uv + _MainTex_TexelSize.xy * vec2(0.5, 0.5));
    c += texture2D(_MainTex, uv + _MainTex_TexelSize.xy * vec2(-0.5, 0.5));
    c += texture2D(_MainTex, uv + _MainTex_TexelSize.xy * vec2(0.5, -0.5));
    c += texture2D(_MainTex, uv + _MainTex_TexelSize.xy * vec2(-0.5, -0.5));
    gl_FragColor = c * 0.25;
}
#endif
"
      }
    }
  }
  // vertical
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 step = _MainTex_TexelSize.xy * vec2(0.0, 1.0) * _Parameter.x;
    vec4 c = texture(_MainTex, uv) * 0.3829;
    c += (texture(_MainTex, uv + step * 1.0) + texture(_MainTex, uv - step * 1.0)) * 0.2417;
    c += (texture(_MainTex, uv + step * 2.0) + texture(_MainTex, uv - step * 2.0)) * 0.0606;
    c += (texture(_MainTex, uv + step * 3.0) + texture(_MainTex, uv - step * 3.0)) * 0.0062;
    _glesFragData = c;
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 step = _MainTex_TexelSize.xy * vec2(0.0, 1.0) * _Parameter.x;
    vec4 c = texture2D(_MainTex, uv) * 0.3829;
    c += (texture2D(_MainTex, uv + step * 1.0) + texture2D(_MainTex, uv - step * 1.0)) * 0.2417;
    c += (texture2D(_MainTex, uv + step * 2.0) + texture2D(_MainTex, uv - step * 2.0)) * 0.0606;
    c += (texture2D(_MainTex, uv + step * 3.0) + texture2D(_MainTex, uv - step * 3.0)) * 0.0062;
    gl_FragColor = c;
}
#endif
"
      }
    }
  }
  // horizontal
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 step = _MainTex_TexelSize.xy * vec2(1.0, 0.0) * _Parameter.x;
    vec4 c = texture(_MainTex, uv) * 0.3829;
    c += (texture(_MainTex, uv + step * 1.0) + texture(_MainTex, uv - step * 1.0)) * 0.2417;
    c += (texture(_MainTex, uv + step * 2.0) + texture(_MainTex, uv - step * 2.0)) * 0.0606;
    c += (texture(_MainTex, uv + step * 3.0) + texture(_MainTex, uv - step * 3.0)) * 0.0062;
    _glesFragData = c;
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 step = _MainTex_TexelSize.xy * vec2(1.0, 0.0) * _Parameter.x;
    vec4 c = texture2D(_MainTex, uv) * 0.3829;
    c += (texture2D(_MainTex, uv + step * 1.0) + texture2D(_MainTex, uv - step * 1.0)) * 0.2417;
    c += (texture2D(_MainTex, uv + step * 2.0) + texture2D(_MainTex, uv - step * 2.0)) * 0.0606;
    c += (texture2D(_MainTex, uv + step * 3.0) + texture2D(_MainTex, uv - step * 3.0)) * 0.0062;
    gl_FragColor = c;
}
#endif
"
      }
    }
  }
  // alternative vertical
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 step = _MainTex_TexelSize.xy * vec2(0.0, 1.0) * _Parameter.x;
    vec4 c = texture(_MainTex, uv) * 0.2000;
    c += (texture(_MainTex, uv + step * 1.0) + texture(_MainTex, uv - step * 1.0)) * 0.2000;
    c += (texture(_MainTex, uv + step * 2.0) + texture(_MainTex, uv - step * 2.0)) * 0.2000;
    _glesFragData = c;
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 step = _MainTex_TexelSize.xy * vec2(0.0, 1.0) * _Parameter.x;
    vec4 c = texture2D(_MainTex, uv) * 0.2000;
    c += (texture2D(_MainTex, uv + step * 1.0) + texture2D(_MainTex, uv - step * 1.0)) * 0.2000;
    c += (texture2D(_MainTex, uv + step * 2.0) + texture2D(_MainTex, uv - step * 2.0)) * 0.2000;
    gl_FragColor = c;
}
#endif
"
      }
    }
  }
  // alternative horizontal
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 step = _MainTex_TexelSize.xy * vec2(1.0, 0.0) * _Parameter.x;
    vec4 c = texture(_MainTex, uv) * 0.2000;
    c += (texture(_MainTex, uv + step * 1.0) + texture(_MainTex, uv - step * 1.0)) * 0.2000;
    c += (texture(_MainTex, uv + step * 2.0) + texture(_MainTex, uv - step * 2.0)) * 0.2000;
    _glesFragData = c;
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 step = _MainTex_TexelSize.xy * vec2(1.0, 0.0) * _Parameter.x;
    vec4 c = texture2D(_MainTex, uv) * 0.2000;
    c += (texture2D(_MainTex, uv + step * 1.0) + texture2D(_MainTex, uv - step * 1.0)) * 0.2000;
    c += (texture2D(_MainTex, uv + step * 2.0) + texture2D(_MainTex, uv - step * 2.0)) * 0.2000;
    gl_FragColor = c;
}
#endif
"
      }
    }
  }
}
Fallback Off
}
