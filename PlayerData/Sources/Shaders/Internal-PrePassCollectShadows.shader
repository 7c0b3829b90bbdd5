// Collects a directional light's shadow map into screen space: each pixel's world position from the
// camera depth and its far-plane ray, looked up in the shadow map; 1 lit, 1 - strength shadowed.
// The second subshader filters 5 x 5 texels (soft shadows).
Shader "Hidden/Internal-PrePassCollectShadows" {
SubShader {
  Pass {
    ZTest Always
    Cull Off
    ZWrite Off
    Program "vp" {
      SubProgram "gles3" {
        Keywords { "SHADOWS_NATIVE" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // the view-space ray to the far plane at this corner
    xlv_RAY = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out lowp vec4 _glesFragData;
void main()
{
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_RAY * linear01;
    // the ray and _CameraToWorld share the camera space that looks down +z
    highp vec4 world = _CameraToWorld * vec4(view, 1.0);
    highp vec4 shadow = _World2Shadow * world;
    highp vec3 coord = shadow.xyz / shadow.w;
    highp vec3 c = coord;
    highp float lit = texture(_ShadowMapTexture, c);
    // beyond the fade the light is whole; inside, the shadow keeps 1 - strength of it
    highp float fade = clamp(view.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    _glesFragData = vec4(clamp(mix(_LightShadowData.x, 1.0, lit) + fade, 0.0, 1.0));
}
#endif
"
      }
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // the view-space ray to the far plane at this corner
    xlv_RAY = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out lowp vec4 _glesFragData;
void main()
{
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_RAY * linear01;
    // the ray and _CameraToWorld share the camera space that looks down +z
    highp vec4 world = _CameraToWorld * vec4(view, 1.0);
    highp vec4 shadow = _World2Shadow * world;
    highp vec3 coord = shadow.xyz / shadow.w;
    highp vec3 c = coord;
    highp float lit = (texture(_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0);
    // beyond the fade the light is whole; inside, the shadow keeps 1 - strength of it
    highp float fade = clamp(view.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    _glesFragData = vec4(clamp(mix(_LightShadowData.x, 1.0, lit) + fade, 0.0, 1.0));
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_RAY;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // the view-space ray to the far plane at this corner
    xlv_RAY = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = texture2D(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_RAY * linear01;
    // the ray and _CameraToWorld share the camera space that looks down +z
    highp vec4 world = _CameraToWorld * vec4(view, 1.0);
    highp vec4 shadow = _World2Shadow * world;
    highp vec3 coord = shadow.xyz / shadow.w;
    highp vec3 c = coord;
    highp float lit = (texture2D(_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0);
    // beyond the fade the light is whole; inside, the shadow keeps 1 - strength of it
    highp float fade = clamp(view.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    gl_FragColor = vec4(clamp(mix(_LightShadowData.x, 1.0, lit) + fade, 0.0, 1.0));
}
#endif
"
      }
    }
  }
}
SubShader {
  Tags { "ShadowmapFilter"="PCF_5x5" }
  Pass {
    ZTest Always
    Cull Off
    ZWrite Off
    Program "vp" {
      SubProgram "gles3" {
        Keywords { "SHADOWS_NATIVE" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // the view-space ray to the far plane at this corner
    xlv_RAY = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _ShadowMapTexture_TexelSize;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out lowp vec4 _glesFragData;
void main()
{
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_RAY * linear01;
    // the ray and _CameraToWorld share the camera space that looks down +z
    highp vec4 world = _CameraToWorld * vec4(view, 1.0);
    highp vec4 shadow = _World2Shadow * world;
    highp vec3 coord = shadow.xyz / shadow.w;
    // a 5 x 5 texel filter (the map's texel size in _ShadowMapTexture_TexelSize)
    highp float lit = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
        {
            highp vec3 c = coord + vec3(vec2(float(x), float(y)) * _ShadowMapTexture_TexelSize.xy, 0.0);
            lit += texture(_ShadowMapTexture, c);
        }
    lit /= 25.0;
    // beyond the fade the light is whole; inside, the shadow keeps 1 - strength of it
    highp float fade = clamp(view.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    _glesFragData = vec4(clamp(mix(_LightShadowData.x, 1.0, lit) + fade, 0.0, 1.0));
}
#endif
"
      }
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // the view-space ray to the far plane at this corner
    xlv_RAY = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ShadowMapTexture_TexelSize;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out lowp vec4 _glesFragData;
void main()
{
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_RAY * linear01;
    // the ray and _CameraToWorld share the camera space that looks down +z
    highp vec4 world = _CameraToWorld * vec4(view, 1.0);
    highp vec4 shadow = _World2Shadow * world;
    highp vec3 coord = shadow.xyz / shadow.w;
    // a 5 x 5 texel filter (the map's texel size in _ShadowMapTexture_TexelSize)
    highp float lit = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
        {
            highp vec3 c = coord + vec3(vec2(float(x), float(y)) * _ShadowMapTexture_TexelSize.xy, 0.0);
            lit += (texture(_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0);
        }
    lit /= 25.0;
    // beyond the fade the light is whole; inside, the shadow keeps 1 - strength of it
    highp float fade = clamp(view.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    _glesFragData = vec4(clamp(mix(_LightShadowData.x, 1.0, lit) + fade, 0.0, 1.0));
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_RAY;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // the view-space ray to the far plane at this corner
    xlv_RAY = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ShadowMapTexture_TexelSize;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = texture2D(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_RAY * linear01;
    // the ray and _CameraToWorld share the camera space that looks down +z
    highp vec4 world = _CameraToWorld * vec4(view, 1.0);
    highp vec4 shadow = _World2Shadow * world;
    highp vec3 coord = shadow.xyz / shadow.w;
    // a 5 x 5 texel filter (the map's texel size in _ShadowMapTexture_TexelSize)
    highp float lit = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
        {
            highp vec3 c = coord + vec3(vec2(float(x), float(y)) * _ShadowMapTexture_TexelSize.xy, 0.0);
            lit += (texture2D(_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0);
        }
    lit /= 25.0;
    // beyond the fade the light is whole; inside, the shadow keeps 1 - strength of it
    highp float fade = clamp(view.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    gl_FragColor = vec4(clamp(mix(_LightShadowData.x, 1.0, lit) + fade, 0.0, 1.0));
}
#endif
"
      }
    }
  }
}
Fallback Off
}
