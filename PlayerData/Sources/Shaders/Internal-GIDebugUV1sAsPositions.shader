// The GI debug view's charts: a mesh drawn at its lightmap UVs (UV1 with "_StaticUV1", else UV2)
// placed by the lightmap scale-offset, in one colour.
Shader "Hidden/GIDebug/UV1sAsPositions" {
Properties {
  _Color ("Main Color", Color) = (1, 1, 1, 1)
  _StaticUV1 ("Static UV1", Float) = 0
}
SubShader {
  Pass {
    ZTest Always
    ZWrite Off
    Cull Off
    Blend SrcAlpha OneMinusSrcAlpha
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvex_DynamicLightmapST;
uniform highp float _StaticUV1;
void main()
{
    highp vec2 uv = _StaticUV1 > 0.5 ? _glesMultiTexCoord0.xy : _glesMultiTexCoord1.xy;
    uv = uv * orvex_DynamicLightmapST.xy + orvex_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform lowp vec4 _Color;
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
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvex_DynamicLightmapST;
uniform highp float _StaticUV1;
void main()
{
    highp vec2 uv = _StaticUV1 > 0.5 ? _glesMultiTexCoord0.xy : _glesMultiTexCoord1.xy;
    uv = uv * orvex_DynamicLightmapST.xy + orvex_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main()
{
    gl_FragColor = _Color;
}
#endif
"
      }
    }
  }
}
}
