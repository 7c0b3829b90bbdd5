// The curved world's surface: the texture times a colour, bent with the squared distance ahead of
// the camera (the X bend sideways, the Y bend up or down, from the Z bias on) and faded into the
// distance fog between its start and end; every value is a global the curved-world controller
// pushes, and the global keywords pick the fog and image-light variants. A material's timer
// ("_QVmodtimer", fed by its shader timer; 0 without one) scrolls the texture along v (the water).
Shader "CurvedWorld/Unlit" {
Properties {
  _MainTex ("Base (RGB)", 2D) = "white" {}
  _Color ("Main Color", Color) = (1, 1, 1, 1)
  _QVmodtimer ("Timer", Float) = 0
}
SubShader {
  Tags { "RenderType"="CurvedWorld" }
  Pass {
    Program "vp" {
      SubProgram "gles3" {
        Keywords { "V_CW_GLOBAL_FOG_OFF" "V_CW_GLOBAL_IBL_OFF" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_projection;
uniform highp vec4 _MainTex_ST;
uniform highp float _QVmodtimer;
uniform highp float _V_CW_X_Bend_Size_GLOBAL;
uniform highp float _V_CW_Y_Bend_Size_GLOBAL;
uniform highp float _V_CW_Z_Bend_Bias_GLOBAL;
uniform highp float _V_CW_Camera_Bend_Offset_GLOBAL;
out highp vec2 xlv_TEXCOORD0;
out highp float xlv_TEXCOORD1;
void main()
{
    highp vec4 viewPosition = glstate_matrix_modelview0 * _glesVertex;
    highp float ahead = max(0.0, -viewPosition.z - _V_CW_Z_Bend_Bias_GLOBAL - _V_CW_Camera_Bend_Offset_GLOBAL);
    highp float bend = ahead * ahead * 0.001;
    viewPosition.x += _V_CW_X_Bend_Size_GLOBAL * bend;
    viewPosition.y += _V_CW_Y_Bend_Size_GLOBAL * bend;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw + vec2(0.0, 0.05 * _QVmodtimer);
    xlv_TEXCOORD1 = length(viewPosition.xyz);
    gl_Position = glstate_matrix_projection * viewPosition;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
in highp vec2 xlv_TEXCOORD0;
in highp float xlv_TEXCOORD1;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 colour = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    _glesFragData = colour;
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "V_CW_GLOBAL_FOG_OFF" "V_CW_GLOBAL_IBL_OFF" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_projection;
uniform highp vec4 _MainTex_ST;
uniform highp float _QVmodtimer;
uniform highp float _V_CW_X_Bend_Size_GLOBAL;
uniform highp float _V_CW_Y_Bend_Size_GLOBAL;
uniform highp float _V_CW_Z_Bend_Bias_GLOBAL;
uniform highp float _V_CW_Camera_Bend_Offset_GLOBAL;
varying highp vec2 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    highp vec4 viewPosition = glstate_matrix_modelview0 * _glesVertex;
    highp float ahead = max(0.0, -viewPosition.z - _V_CW_Z_Bend_Bias_GLOBAL - _V_CW_Camera_Bend_Offset_GLOBAL);
    highp float bend = ahead * ahead * 0.001;
    viewPosition.x += _V_CW_X_Bend_Size_GLOBAL * bend;
    viewPosition.y += _V_CW_Y_Bend_Size_GLOBAL * bend;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw + vec2(0.0, 0.05 * _QVmodtimer);
    xlv_TEXCOORD1 = length(viewPosition.xyz);
    gl_Position = glstate_matrix_projection * viewPosition;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
varying highp vec2 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    lowp vec4 colour = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    gl_FragColor = colour;
}
#endif
"
      }
      SubProgram "gles3" {
        Keywords { "V_CW_GLOBAL_FOG_OFF" "V_CW_GLOBAL_IBL_ON" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_projection;
uniform highp vec4 _MainTex_ST;
uniform highp float _QVmodtimer;
uniform highp float _V_CW_X_Bend_Size_GLOBAL;
uniform highp float _V_CW_Y_Bend_Size_GLOBAL;
uniform highp float _V_CW_Z_Bend_Bias_GLOBAL;
uniform highp float _V_CW_Camera_Bend_Offset_GLOBAL;
out highp vec2 xlv_TEXCOORD0;
out highp float xlv_TEXCOORD1;
void main()
{
    highp vec4 viewPosition = glstate_matrix_modelview0 * _glesVertex;
    highp float ahead = max(0.0, -viewPosition.z - _V_CW_Z_Bend_Bias_GLOBAL - _V_CW_Camera_Bend_Offset_GLOBAL);
    highp float bend = ahead * ahead * 0.001;
    viewPosition.x += _V_CW_X_Bend_Size_GLOBAL * bend;
    viewPosition.y += _V_CW_Y_Bend_Size_GLOBAL * bend;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw + vec2(0.0, 0.05 * _QVmodtimer);
    xlv_TEXCOORD1 = length(viewPosition.xyz);
    gl_Position = glstate_matrix_projection * viewPosition;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp float _V_CW_IBL_Intensity_GLOBAL;
in highp vec2 xlv_TEXCOORD0;
in highp float xlv_TEXCOORD1;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 colour = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    colour.rgb = colour.rgb * _V_CW_IBL_Intensity_GLOBAL;
    _glesFragData = colour;
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "V_CW_GLOBAL_FOG_OFF" "V_CW_GLOBAL_IBL_ON" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_projection;
uniform highp vec4 _MainTex_ST;
uniform highp float _QVmodtimer;
uniform highp float _V_CW_X_Bend_Size_GLOBAL;
uniform highp float _V_CW_Y_Bend_Size_GLOBAL;
uniform highp float _V_CW_Z_Bend_Bias_GLOBAL;
uniform highp float _V_CW_Camera_Bend_Offset_GLOBAL;
varying highp vec2 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    highp vec4 viewPosition = glstate_matrix_modelview0 * _glesVertex;
    highp float ahead = max(0.0, -viewPosition.z - _V_CW_Z_Bend_Bias_GLOBAL - _V_CW_Camera_Bend_Offset_GLOBAL);
    highp float bend = ahead * ahead * 0.001;
    viewPosition.x += _V_CW_X_Bend_Size_GLOBAL * bend;
    viewPosition.y += _V_CW_Y_Bend_Size_GLOBAL * bend;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw + vec2(0.0, 0.05 * _QVmodtimer);
    xlv_TEXCOORD1 = length(viewPosition.xyz);
    gl_Position = glstate_matrix_projection * viewPosition;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp float _V_CW_IBL_Intensity_GLOBAL;
varying highp vec2 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    lowp vec4 colour = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    colour.rgb = colour.rgb * _V_CW_IBL_Intensity_GLOBAL;
    gl_FragColor = colour;
}
#endif
"
      }
      SubProgram "gles3" {
        Keywords { "V_CW_GLOBAL_FOG_ON" "V_CW_GLOBAL_IBL_OFF" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_projection;
uniform highp vec4 _MainTex_ST;
uniform highp float _QVmodtimer;
uniform highp float _V_CW_X_Bend_Size_GLOBAL;
uniform highp float _V_CW_Y_Bend_Size_GLOBAL;
uniform highp float _V_CW_Z_Bend_Bias_GLOBAL;
uniform highp float _V_CW_Camera_Bend_Offset_GLOBAL;
out highp vec2 xlv_TEXCOORD0;
out highp float xlv_TEXCOORD1;
void main()
{
    highp vec4 viewPosition = glstate_matrix_modelview0 * _glesVertex;
    highp float ahead = max(0.0, -viewPosition.z - _V_CW_Z_Bend_Bias_GLOBAL - _V_CW_Camera_Bend_Offset_GLOBAL);
    highp float bend = ahead * ahead * 0.001;
    viewPosition.x += _V_CW_X_Bend_Size_GLOBAL * bend;
    viewPosition.y += _V_CW_Y_Bend_Size_GLOBAL * bend;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw + vec2(0.0, 0.05 * _QVmodtimer);
    xlv_TEXCOORD1 = length(viewPosition.xyz);
    gl_Position = glstate_matrix_projection * viewPosition;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _V_CW_Fog_Color_GLOBAL;
uniform highp float _V_CW_Fog_Start_GLOBAL;
uniform highp float _V_CW_Fog_End_GLOBAL;
uniform highp float _V_CW_Fog_Density_GLOBAL;
in highp vec2 xlv_TEXCOORD0;
in highp float xlv_TEXCOORD1;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 colour = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp float keep = clamp((_V_CW_Fog_End_GLOBAL - xlv_TEXCOORD1) / max(_V_CW_Fog_End_GLOBAL - _V_CW_Fog_Start_GLOBAL, 0.0001), 0.0, 1.0);
    colour.rgb = mix(colour.rgb, _V_CW_Fog_Color_GLOBAL.rgb, (1.0 - keep) * clamp(_V_CW_Fog_Density_GLOBAL, 0.0, 1.0));
    _glesFragData = colour;
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "V_CW_GLOBAL_FOG_ON" "V_CW_GLOBAL_IBL_OFF" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_projection;
uniform highp vec4 _MainTex_ST;
uniform highp float _QVmodtimer;
uniform highp float _V_CW_X_Bend_Size_GLOBAL;
uniform highp float _V_CW_Y_Bend_Size_GLOBAL;
uniform highp float _V_CW_Z_Bend_Bias_GLOBAL;
uniform highp float _V_CW_Camera_Bend_Offset_GLOBAL;
varying highp vec2 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    highp vec4 viewPosition = glstate_matrix_modelview0 * _glesVertex;
    highp float ahead = max(0.0, -viewPosition.z - _V_CW_Z_Bend_Bias_GLOBAL - _V_CW_Camera_Bend_Offset_GLOBAL);
    highp float bend = ahead * ahead * 0.001;
    viewPosition.x += _V_CW_X_Bend_Size_GLOBAL * bend;
    viewPosition.y += _V_CW_Y_Bend_Size_GLOBAL * bend;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw + vec2(0.0, 0.05 * _QVmodtimer);
    xlv_TEXCOORD1 = length(viewPosition.xyz);
    gl_Position = glstate_matrix_projection * viewPosition;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _V_CW_Fog_Color_GLOBAL;
uniform highp float _V_CW_Fog_Start_GLOBAL;
uniform highp float _V_CW_Fog_End_GLOBAL;
uniform highp float _V_CW_Fog_Density_GLOBAL;
varying highp vec2 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    lowp vec4 colour = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp float keep = clamp((_V_CW_Fog_End_GLOBAL - xlv_TEXCOORD1) / max(_V_CW_Fog_End_GLOBAL - _V_CW_Fog_Start_GLOBAL, 0.0001), 0.0, 1.0);
    colour.rgb = mix(colour.rgb, _V_CW_Fog_Color_GLOBAL.rgb, (1.0 - keep) * clamp(_V_CW_Fog_Density_GLOBAL, 0.0, 1.0));
    gl_FragColor = colour;
}
#endif
"
      }
      SubProgram "gles3" {
        Keywords { "V_CW_GLOBAL_FOG_ON" "V_CW_GLOBAL_IBL_ON" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_projection;
uniform highp vec4 _MainTex_ST;
uniform highp float _QVmodtimer;
uniform highp float _V_CW_X_Bend_Size_GLOBAL;
uniform highp float _V_CW_Y_Bend_Size_GLOBAL;
uniform highp float _V_CW_Z_Bend_Bias_GLOBAL;
uniform highp float _V_CW_Camera_Bend_Offset_GLOBAL;
out highp vec2 xlv_TEXCOORD0;
out highp float xlv_TEXCOORD1;
void main()
{
    highp vec4 viewPosition = glstate_matrix_modelview0 * _glesVertex;
    highp float ahead = max(0.0, -viewPosition.z - _V_CW_Z_Bend_Bias_GLOBAL - _V_CW_Camera_Bend_Offset_GLOBAL);
    highp float bend = ahead * ahead * 0.001;
    viewPosition.x += _V_CW_X_Bend_Size_GLOBAL * bend;
    viewPosition.y += _V_CW_Y_Bend_Size_GLOBAL * bend;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw + vec2(0.0, 0.05 * _QVmodtimer);
    xlv_TEXCOORD1 = length(viewPosition.xyz);
    gl_Position = glstate_matrix_projection * viewPosition;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _V_CW_Fog_Color_GLOBAL;
uniform highp float _V_CW_Fog_Start_GLOBAL;
uniform highp float _V_CW_Fog_End_GLOBAL;
uniform highp float _V_CW_Fog_Density_GLOBAL;
uniform highp float _V_CW_IBL_Intensity_GLOBAL;
in highp vec2 xlv_TEXCOORD0;
in highp float xlv_TEXCOORD1;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 colour = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    colour.rgb = colour.rgb * _V_CW_IBL_Intensity_GLOBAL;
    highp float keep = clamp((_V_CW_Fog_End_GLOBAL - xlv_TEXCOORD1) / max(_V_CW_Fog_End_GLOBAL - _V_CW_Fog_Start_GLOBAL, 0.0001), 0.0, 1.0);
    colour.rgb = mix(colour.rgb, _V_CW_Fog_Color_GLOBAL.rgb, (1.0 - keep) * clamp(_V_CW_Fog_Density_GLOBAL, 0.0, 1.0));
    _glesFragData = colour;
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "V_CW_GLOBAL_FOG_ON" "V_CW_GLOBAL_IBL_ON" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_projection;
uniform highp vec4 _MainTex_ST;
uniform highp float _QVmodtimer;
uniform highp float _V_CW_X_Bend_Size_GLOBAL;
uniform highp float _V_CW_Y_Bend_Size_GLOBAL;
uniform highp float _V_CW_Z_Bend_Bias_GLOBAL;
uniform highp float _V_CW_Camera_Bend_Offset_GLOBAL;
varying highp vec2 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    highp vec4 viewPosition = glstate_matrix_modelview0 * _glesVertex;
    highp float ahead = max(0.0, -viewPosition.z - _V_CW_Z_Bend_Bias_GLOBAL - _V_CW_Camera_Bend_Offset_GLOBAL);
    highp float bend = ahead * ahead * 0.001;
    viewPosition.x += _V_CW_X_Bend_Size_GLOBAL * bend;
    viewPosition.y += _V_CW_Y_Bend_Size_GLOBAL * bend;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw + vec2(0.0, 0.05 * _QVmodtimer);
    xlv_TEXCOORD1 = length(viewPosition.xyz);
    gl_Position = glstate_matrix_projection * viewPosition;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _V_CW_Fog_Color_GLOBAL;
uniform highp float _V_CW_Fog_Start_GLOBAL;
uniform highp float _V_CW_Fog_End_GLOBAL;
uniform highp float _V_CW_Fog_Density_GLOBAL;
uniform highp float _V_CW_IBL_Intensity_GLOBAL;
varying highp vec2 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    lowp vec4 colour = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    colour.rgb = colour.rgb * _V_CW_IBL_Intensity_GLOBAL;
    highp float keep = clamp((_V_CW_Fog_End_GLOBAL - xlv_TEXCOORD1) / max(_V_CW_Fog_End_GLOBAL - _V_CW_Fog_Start_GLOBAL, 0.0001), 0.0, 1.0);
    colour.rgb = mix(colour.rgb, _V_CW_Fog_Color_GLOBAL.rgb, (1.0 - keep) * clamp(_V_CW_Fog_Density_GLOBAL, 0.0, 1.0));
    gl_FragColor = colour;
}
#endif
"
      }
    }
  }
}
}
