// Blurs one mip of a cube map into the next; the quad's texture coordinate is the cube direction.
Shader "Hidden/CubeBlur" {
Properties {
  _MainTex ("Source", Cube) = "" {}
  _Texel ("Texel", Float) = 1
  _Level ("Level", Float) = 0
  _Scale ("Scale", Float) = 1
  _Radius ("Radius", Float) = 3
}
SubShader {
  Pass {
    ZTest Always Cull Off ZWrite Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in highp vec3 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
uniform lowp samplerCube _MainTex;
uniform highp float _Texel;
uniform highp float _Level;
uniform highp float _Scale;
uniform highp float _Radius;
void main()
{
    highp vec3 d = normalize(xlv_TEXCOORD0);
    highp vec3 helper = abs(d.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 u = normalize(cross(helper, d)) * (_Texel * _Radius * _Scale);
    highp vec3 v = normalize(cross(d, u)) * (_Texel * _Radius * _Scale);
    lowp vec4 sum = textureLod(_MainTex, d, _Level) * 2.0;
    sum += textureLod(_MainTex, d + u, _Level) + textureLod(_MainTex, d - u, _Level);
    sum += textureLod(_MainTex, d + v, _Level) + textureLod(_MainTex, d - v, _Level);
    _glesFragData = sum / 6.0;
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
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying highp vec3 xlv_TEXCOORD0;
uniform lowp samplerCube _MainTex;
uniform highp float _Texel;
uniform highp float _Scale;
uniform highp float _Radius;
void main()
{
    highp vec3 d = normalize(xlv_TEXCOORD0);
    highp vec3 helper = abs(d.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 u = normalize(cross(helper, d)) * (_Texel * _Radius * _Scale);
    highp vec3 v = normalize(cross(d, u)) * (_Texel * _Radius * _Scale);
    lowp vec4 sum = textureCube(_MainTex, d) * 2.0;
    sum += textureCube(_MainTex, d + u) + textureCube(_MainTex, d - u);
    sum += textureCube(_MainTex, d + v) + textureCube(_MainTex, d - v);
    gl_FragColor = sum / 6.0;
}
#endif
"
      }
    }
  }
}
}
