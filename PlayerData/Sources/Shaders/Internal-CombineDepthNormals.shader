// The depth-normals texture of the deferred paths: the view-space normal in xy (z rebuilt) and the
// linear depth in zw, both from the depth and normals textures.
Shader "Hidden/Internal-CombineDepthNormals" {
SubShader {
  Pass {
    ZTest Always
    Cull Off
    ZWrite Off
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _WorldToCamera;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 normal = texture(_CameraNormalsTexture, xlv_TEXCOORD0).xyz * 2.0 - 1.0;
    highp vec3 viewNormal = normalize((_WorldToCamera * vec4(normal, 0.0)).xyz);
    highp vec2 encodedDepth = fract(vec2(1.0, 255.0) * linear01);
    encodedDepth.x -= encodedDepth.y / 255.0;
    _glesFragData = vec4(viewNormal.xy * 0.5 + 0.5, encodedDepth);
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _WorldToCamera;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp float depth = texture2D(_CameraDepthTexture, xlv_TEXCOORD0).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 normal = texture2D(_CameraNormalsTexture, xlv_TEXCOORD0).xyz * 2.0 - 1.0;
    highp vec3 viewNormal = normalize((_WorldToCamera * vec4(normal, 0.0)).xyz);
    highp vec2 encodedDepth = fract(vec2(1.0, 255.0) * linear01);
    encodedDepth.x -= encodedDepth.y / 255.0;
    gl_FragColor = vec4(viewNormal.xy * 0.5 + 0.5, encodedDepth);
}
#endif
"
      }
    }
  }
}
Fallback Off
}
