// The deferred lighting path's light buffer: pass 0 (LDR) writes exp2(-light) into a buffer cleared
// white and multiplies it in; pass 1 (HDR) adds the light onto black. The final pass decodes it.
Shader "Hidden/Internal-PrePassLighting" {
SubShader {
  // pass 0: LDR
  Pass {
    ZWrite Off
    Blend DstColor Zero
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main()
{
    highp vec4 clip = glstate_matrix_mvp * _glesVertex;
    gl_Position = clip;
    xlv_SCREEN = vec4((clip.xy + clip.w) * 0.5, 0.0, clip.w);
    // a quad's normal is its corner in camera space; a volume's vertex gives the ray itself
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(-1.0, -1.0, 1.0);
    xlv_RAY = mix(ray, _glesNormal, _LightAsQuad);
}
#endif

#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
out lowp vec4 _glesFragData;
void main()
{
    highp vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w;
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / xlv_RAY.z);
    highp float depth = texture(_CameraDepthTexture, uv).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec4 viewPos = vec4(ray * linear01, 1.0);
    highp vec3 worldPos = (_CameraToWorld * viewPos).xyz;
    highp vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - worldPos;
    highp float distSq = dot(toLight, toLight);
    // directional lights (drawn as quads with w 0 in the position) shine along -_LightDir
    highp float isPoint = step(0.0, _LightPos.w) * (1.0 - step(0.5, _LightAsQuad));
    highp vec3 dir = mix(-_LightDir.xyz, toLight * inversesqrt(max(distSq, 1e-6)), isPoint);
    highp float atten = mix(1.0, max(0.0, 1.0 - distSq * _LightPos.w), isPoint);
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, dir)) * atten;
    _glesFragData = vec4(exp2(-light), 1.0);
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
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec4 clip = glstate_matrix_mvp * _glesVertex;
    gl_Position = clip;
    xlv_SCREEN = vec4((clip.xy + clip.w) * 0.5, 0.0, clip.w);
    // a quad's normal is its corner in camera space; a volume's vertex gives the ray itself
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(-1.0, -1.0, 1.0);
    xlv_RAY = mix(ray, _glesNormal, _LightAsQuad);
}
#endif

#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w;
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / xlv_RAY.z);
    highp float depth = texture2D(_CameraDepthTexture, uv).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec4 viewPos = vec4(ray * linear01, 1.0);
    highp vec3 worldPos = (_CameraToWorld * viewPos).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - worldPos;
    highp float distSq = dot(toLight, toLight);
    // directional lights (drawn as quads with w 0 in the position) shine along -_LightDir
    highp float isPoint = step(0.0, _LightPos.w) * (1.0 - step(0.5, _LightAsQuad));
    highp vec3 dir = mix(-_LightDir.xyz, toLight * inversesqrt(max(distSq, 1e-6)), isPoint);
    highp float atten = mix(1.0, max(0.0, 1.0 - distSq * _LightPos.w), isPoint);
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, dir)) * atten;
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
      }
    }
  }
  // pass 1: HDR
  Pass {
    ZWrite Off
    Blend One One
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main()
{
    highp vec4 clip = glstate_matrix_mvp * _glesVertex;
    gl_Position = clip;
    xlv_SCREEN = vec4((clip.xy + clip.w) * 0.5, 0.0, clip.w);
    // a quad's normal is its corner in camera space; a volume's vertex gives the ray itself
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(-1.0, -1.0, 1.0);
    xlv_RAY = mix(ray, _glesNormal, _LightAsQuad);
}
#endif

#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
out lowp vec4 _glesFragData;
void main()
{
    highp vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w;
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / xlv_RAY.z);
    highp float depth = texture(_CameraDepthTexture, uv).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec4 viewPos = vec4(ray * linear01, 1.0);
    highp vec3 worldPos = (_CameraToWorld * viewPos).xyz;
    highp vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - worldPos;
    highp float distSq = dot(toLight, toLight);
    // directional lights (drawn as quads with w 0 in the position) shine along -_LightDir
    highp float isPoint = step(0.0, _LightPos.w) * (1.0 - step(0.5, _LightAsQuad));
    highp vec3 dir = mix(-_LightDir.xyz, toLight * inversesqrt(max(distSq, 1e-6)), isPoint);
    highp float atten = mix(1.0, max(0.0, 1.0 - distSq * _LightPos.w), isPoint);
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, dir)) * atten;
    _glesFragData = vec4(light, 1.0);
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
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec4 clip = glstate_matrix_mvp * _glesVertex;
    gl_Position = clip;
    xlv_SCREEN = vec4((clip.xy + clip.w) * 0.5, 0.0, clip.w);
    // a quad's normal is its corner in camera space; a volume's vertex gives the ray itself
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(-1.0, -1.0, 1.0);
    xlv_RAY = mix(ray, _glesNormal, _LightAsQuad);
}
#endif

#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w;
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / xlv_RAY.z);
    highp float depth = texture2D(_CameraDepthTexture, uv).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec4 viewPos = vec4(ray * linear01, 1.0);
    highp vec3 worldPos = (_CameraToWorld * viewPos).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - worldPos;
    highp float distSq = dot(toLight, toLight);
    // directional lights (drawn as quads with w 0 in the position) shine along -_LightDir
    highp float isPoint = step(0.0, _LightPos.w) * (1.0 - step(0.5, _LightAsQuad));
    highp vec3 dir = mix(-_LightDir.xyz, toLight * inversesqrt(max(distSq, 1e-6)), isPoint);
    highp float atten = mix(1.0, max(0.0, 1.0 - distSq * _LightPos.w), isPoint);
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, dir)) * atten;
    gl_FragColor = vec4(light, 1.0);
}
#endif
"
      }
    }
  }
}
Fallback Off
}
