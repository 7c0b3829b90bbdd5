// A flat-coloured Lambert surface for the deferred lighting tests: the base pass writes world normals,
// the final pass multiplies the colour by ambient plus the light buffer; the deferred-shading and
// forward passes stand in where those paths draw it.
Shader "Test/DeferredSurface" {
Properties {
  _Color ("Main Color", Color) = (1, 1, 1, 1)
}
SubShader {
  Tags { "RenderType"="Opaque" }
  Pass {
    Name "PREPASSBASE"
    Tags { "LightMode"="PrepassBase" }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in highp vec3 xlv_NORMAL;
out lowp vec4 _glesFragData;
void main()
{
    // world normal packed into 0..1, no specular
    _glesFragData = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 0.0);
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
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying highp vec3 xlv_NORMAL;
void main()
{
    // world normal packed into 0..1, no specular
    gl_FragData[0] = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 0.0);
}
#endif
"
      }
    }
  }
  Pass {
    Name "PREPASSFINAL"
    Tags { "LightMode"="PrepassFinal" }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
out highp vec4 xlv_SCREEN;
void main()
{
    highp vec4 clip = glstate_matrix_mvp * _glesVertex;
    gl_Position = clip;
    xlv_SCREEN = vec4((clip.xy + clip.w) * 0.5, 0.0, clip.w);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _LightBuffer;
uniform lowp vec4 _Color;
uniform lowp vec4 orvex_Ambient;
in highp vec4 xlv_SCREEN;
out lowp vec4 _glesFragData;
void main()
{
    // the LDR light buffer holds exp2(-light)
    highp vec3 light = -log2(max(texture(_LightBuffer, xlv_SCREEN.xy / xlv_SCREEN.w).rgb, vec3(1e-4)));
    _glesFragData = vec4(_Color.rgb * (orvex_Ambient.rgb + light), _Color.a);
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec4 xlv_SCREEN;
void main()
{
    highp vec4 clip = glstate_matrix_mvp * _glesVertex;
    gl_Position = clip;
    xlv_SCREEN = vec4((clip.xy + clip.w) * 0.5, 0.0, clip.w);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _LightBuffer;
uniform lowp vec4 _Color;
uniform lowp vec4 orvex_Ambient;
varying highp vec4 xlv_SCREEN;
void main()
{
    // the LDR light buffer holds exp2(-light)
    highp vec3 light = -log2(max(texture2D(_LightBuffer, xlv_SCREEN.xy / xlv_SCREEN.w).rgb, vec3(1e-4)));
    gl_FragData[0] = vec4(_Color.rgb * (orvex_Ambient.rgb + light), _Color.a);
}
#endif
"
      }
    }
  }
  Pass {
    Name "DEFERRED"
    Tags { "LightMode"="Deferred" }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform lowp vec4 _Color;
in highp vec3 xlv_NORMAL;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = _Color;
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
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform lowp vec4 _Color;
varying highp vec3 xlv_NORMAL;
void main()
{
    gl_FragData[0] = _Color;
}
#endif
"
      }
    }
  }
  Pass {
    Name "FORWARDBASE"
    Tags { "LightMode"="ForwardBase" }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvex_AmbientSky;
in highp vec3 xlv_NORMAL;
out lowp vec4 _glesFragData;
void main()
{
    lowp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
    _glesFragData = vec4(_Color.rgb * (orvex_AmbientSky.rgb + _LightColor0.rgb * diffuse), _Color.a);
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
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
void main()
{
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvex_AmbientSky;
varying highp vec3 xlv_NORMAL;
void main()
{
    lowp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
    gl_FragData[0] = vec4(_Color.rgb * (orvex_AmbientSky.rgb + _LightColor0.rgb * diffuse), _Color.a);
}
#endif
"
      }
    }
  }
}
}
