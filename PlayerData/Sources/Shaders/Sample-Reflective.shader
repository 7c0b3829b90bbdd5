// A mirror-like surface: the reflection probe's cube map sampled along the reflected view ray.
Shader "Sample/Reflective" {
Properties {
  _Color ("Tint", Color) = (1, 1, 1, 1)
}
SubShader {
  Tags { "RenderType"="Opaque" }
  Pass {
    Tags { "LightMode"="ForwardBase" }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform lowp samplerCube orvex_SpecCube0;
uniform highp vec4 orvex_SpecCube0_HDR;
uniform highp vec3 _WorldSpaceCameraPos;
uniform lowp vec4 _Color;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
out lowp vec4 _glesFragData;
void main()
{
    highp vec3 view = normalize(xlv_WORLDPOS - _WorldSpaceCameraPos);
    highp vec3 ray = reflect(view, normalize(xlv_NORMAL));
    lowp vec4 probe = textureLod(orvex_SpecCube0, ray, 0.0);
    _glesFragData = vec4(probe.rgb * orvex_SpecCube0_HDR.x, 1.0) * _Color;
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
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform lowp samplerCube orvex_SpecCube0;
uniform highp vec4 orvex_SpecCube0_HDR;
uniform highp vec3 _WorldSpaceCameraPos;
uniform lowp vec4 _Color;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
void main()
{
    highp vec3 view = normalize(xlv_WORLDPOS - _WorldSpaceCameraPos);
    highp vec3 ray = reflect(view, normalize(xlv_NORMAL));
    gl_FragColor = vec4(textureCube(orvex_SpecCube0, ray).rgb * orvex_SpecCube0_HDR.x, 1.0) * _Color;
}
#endif
"
      }
    }
  }
}
}
