// The GI debug view's texture quad: "_MainTex" decoded by "_Decode_HDR" (x <= 0: as stored, else
// RGBM with that range), optionally to linear space.
Shader "Hidden/GIDebug/TextureUV" {
Properties {
  _MainTex ("Texture", 2D) = "white" {}
  _StaticUV1 ("Static UV1", Float) = 0
  _Decode_HDR ("Decode", Vector) = (-1, 1, 0, 0)
  _ConvertToLinearSpace ("Linear", Float) = 0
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
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvex_DynamicLightmapST;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * orvex_DynamicLightmapST.xy + orvex_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    highp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 rgb = _Decode_HDR.x > 0.0 ? c.rgb * (c.a * _Decode_HDR.x) : c.rgb;
    if (_ConvertToLinearSpace > 0.5)
        rgb = pow(max(rgb, vec3(0.0)), vec3(2.2));
    _glesFragData = vec4(rgb, 1.0);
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
uniform highp vec4 orvex_DynamicLightmapST;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * orvex_DynamicLightmapST.xy + orvex_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0);
    highp vec3 rgb = _Decode_HDR.x > 0.0 ? c.rgb * (c.a * _Decode_HDR.x) : c.rgb;
    if (_ConvertToLinearSpace > 0.5)
        rgb = pow(max(rgb, vec3(0.0)), vec3(2.2));
    gl_FragColor = vec4(rgb, 1.0);
}
#endif
"
      }
    }
  }
}
}
