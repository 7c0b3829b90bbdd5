// The billboard level of LOD-group trees, drawn singly or in the billboard batches: the asset's
// outline (UV0, in units of its width and height) opened from the pivot along
// "_BillboardTangent" and up, sized by the asset's "_TreeSize" of the vertex colour's slot and the
// instance's scale, in the flat "_Color".
Shader "Nature/Terrain/LOD Tree Billboard" {
Properties {
  _Color ("Main Color", Color) = (1, 1, 1, 1)
  _MainTex ("Base", 2D) = "white" {}
  _InstanceData ("Instance", Vector) = (0, 0, 0, 0)
  _TreeInfo0 ("Info 0", Vector) = (0, 0, 0, 0)
  _TreeInfo1 ("Info 1", Vector) = (0, 0, 0, 0)
  _TreeInfo2 ("Info 2", Vector) = (0, 0, 0, 0)
  _TreeInfo3 ("Info 3", Vector) = (0, 0, 0, 0)
  _TreeSize0 ("Size 0", Vector) = (0, 0, 0, 0)
  _TreeSize1 ("Size 1", Vector) = (0, 0, 0, 0)
  _TreeSize2 ("Size 2", Vector) = (0, 0, 0, 0)
  _TreeSize3 ("Size 3", Vector) = (0, 0, 0, 0)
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
uniform highp vec4 _BillboardTangent;
uniform highp vec4 _InstanceData;
uniform highp vec4 _TreeSize0;
uniform highp vec4 _TreeSize1;
uniform highp vec4 _TreeSize2;
uniform highp vec4 _TreeSize3;
void main()
{
    // a batch carries each instance's (scale x, scale y, angle, extra) in UV1 and world positions;
    // a single billboard has zeros there, its instance in _InstanceData and its pivot in the
    // object matrix, a translation
    highp vec4 instance = _glesMultiTexCoord1.x > 0.0 ? _glesMultiTexCoord1 : _InstanceData;
    highp float slot = floor(_glesColor.a * 255.0 + 0.5);
    highp vec4 size = slot < 0.5 ? _TreeSize0 : slot < 1.5 ? _TreeSize1 : slot < 2.5 ? _TreeSize2 : _TreeSize3;
    highp vec3 corner = _glesVertex.xyz
                      + _BillboardTangent.xyz * ((_glesMultiTexCoord0.x - 0.5) * size.x * instance.x)
                      + vec3(0.0, (_glesMultiTexCoord0.y * size.y + size.z) * instance.y, 0.0);
    gl_Position = glstate_matrix_mvp * vec4(corner, 1.0);
}
#endif

#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = vec4(_Color.rgb, 1.0);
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
uniform highp vec4 _BillboardTangent;
uniform highp vec4 _InstanceData;
uniform highp vec4 _TreeSize0;
uniform highp vec4 _TreeSize1;
uniform highp vec4 _TreeSize2;
uniform highp vec4 _TreeSize3;
void main()
{
    // a batch carries each instance's (scale x, scale y, angle, extra) in UV1 and world positions;
    // a single billboard has zeros there, its instance in _InstanceData and its pivot in the
    // object matrix, a translation
    highp vec4 instance = _glesMultiTexCoord1.x > 0.0 ? _glesMultiTexCoord1 : _InstanceData;
    highp float slot = floor(_glesColor.a * 255.0 + 0.5);
    highp vec4 size = slot < 0.5 ? _TreeSize0 : slot < 1.5 ? _TreeSize1 : slot < 2.5 ? _TreeSize2 : _TreeSize3;
    highp vec3 corner = _glesVertex.xyz
                      + _BillboardTangent.xyz * ((_glesMultiTexCoord0.x - 0.5) * size.x * instance.x)
                      + vec3(0.0, (_glesMultiTexCoord0.y * size.y + size.z) * instance.y, 0.0);
    gl_Position = glstate_matrix_mvp * vec4(corner, 1.0);
}
#endif

#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main()
{
    gl_FragColor = vec4(_Color.rgb, 1.0);
}
#endif
"
      }
    }
  }
}
Fallback off
}
