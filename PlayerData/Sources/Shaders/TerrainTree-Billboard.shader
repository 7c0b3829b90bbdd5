// Far legacy terrain trees: one quad per tree from its pivot, opened along the imposter camera's
// right and up ("_TreeBillboardCameraRight", "_TreeBillboardCameraUp") by the corner offsets of
// UV1, textured from the prototype's strip of the imposter ("_MainTex") and tinted by the
// vertex colour; trees beyond "_TreeBillboardDistances".x (the squared tree distance) are not
// drawn.
Shader "Hidden/TerrainEngine/BillboardTree" {
Properties {
  _MainTex ("Imposter", 2D) = "white" {}
}
SubShader {
  Tags { "RenderType"="Opaque" }
  Pass {
    Name "FORWARD"
    Tags { "LightMode"="ForwardBase" }
    // quads face the camera either way round
    Cull Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
out highp vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
void main()
{
    // every corner carries the tree's pivot; the quad opens along the imposter camera's axes, as
    // its picture was taken
    highp vec3 pivot = _glesVertex.xyz;
    highp vec3 corner = pivot + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x
                              + _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y < 0.0 ? 0.0 : 1.0);
    xlv_COLOR = _glesColor;
    highp vec2 away = pivot.xz - _TreeBillboardCameraPos.xz;
    gl_Position = glstate_matrix_mvp * vec4(corner, 1.0);
    // beyond the tree distance the quad leaves the clip volume
    if (dot(away, away) > _TreeBillboardDistances.x)
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 picture = texture(_MainTex, xlv_TEXCOORD0);
    // the imposter's background is cleared transparent
    if (picture.a < 0.5)
        discard;
    _glesFragData = vec4(picture.rgb * xlv_COLOR.rgb, 1.0);
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main()
{
    // every corner carries the tree's pivot; the quad opens along the imposter camera's axes, as
    // its picture was taken
    highp vec3 pivot = _glesVertex.xyz;
    highp vec3 corner = pivot + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x
                              + _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y < 0.0 ? 0.0 : 1.0);
    xlv_COLOR = _glesColor;
    highp vec2 away = pivot.xz - _TreeBillboardCameraPos.xz;
    gl_Position = glstate_matrix_mvp * vec4(corner, 1.0);
    // beyond the tree distance the quad leaves the clip volume
    if (dot(away, away) > _TreeBillboardDistances.x)
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main()
{
    lowp vec4 picture = texture2D(_MainTex, xlv_TEXCOORD0);
    // the imposter's background is cleared transparent
    if (picture.a < 0.5)
        discard;
    gl_FragColor = vec4(picture.rgb * xlv_COLOR.rgb, 1.0);
}
#endif
"
      }
    }
  }
}
Fallback off
}
