// The camera's depth-normals texture: opaque objects write their view-space normal (x, y packed
// into red and green) and their linear depth over the far plane (16 bits in blue and alpha).
Shader "Hidden/Camera-DepthNormalTexture" {
SubShader {
  Tags { "RenderType"="Opaque" }
  Pass {
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0.xyz = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
    xlv_TEXCOORD0.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in highp vec4 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    highp vec3 n = normalize(xlv_TEXCOORD0.xyz);
    highp vec2 enc = n.xy * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_TEXCOORD0.w, 0.0, 0.9999));
    depth.x -= depth.y / 255.0;
    _glesFragData = vec4(enc, depth);
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0.xyz = normalize(mat3(glstate_matrix_invtrans_modelview0[0].xyz,
                                       glstate_matrix_invtrans_modelview0[1].xyz,
                                       glstate_matrix_invtrans_modelview0[2].xyz) * _glesNormal);
    xlv_TEXCOORD0.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying highp vec4 xlv_TEXCOORD0;
void main()
{
    highp vec3 n = normalize(xlv_TEXCOORD0.xyz);
    highp vec2 enc = n.xy * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_TEXCOORD0.w, 0.0, 0.9999));
    depth.x -= depth.y / 255.0;
    gl_FragColor = vec4(enc, depth);
}
#endif
"
      }
    }
  }
}
Fallback Off
}
