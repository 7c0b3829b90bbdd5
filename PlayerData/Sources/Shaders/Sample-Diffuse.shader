// Lambert lighting: the ambient sky colour and the main directional light in the base pass (its
// shadows from the screen-space map, which also darkens a lightmap down to the ambient; a
// realtime GI lightmap adds its decoded light), one more light per additive pass (directional or point); the
// shadow caster pass draws depth only.
Shader "Sample/Diffuse" {
Properties {
  _Color ("Main Color", Color) = (1, 1, 1, 1)
  _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
  Tags { "RenderType"="Opaque" }
  LOD 200
  Pass {
    Name "FORWARD"
    Tags { "LightMode"="ForwardBase" }
    Program "vp" {
      SubProgram "gles3" {
        Keywords { "LIGHTMAP_OFF" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
in vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
uniform lowp vec4 orvex_AmbientSky;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    _glesFragData = vec4(albedo.rgb * (orvex_AmbientSky.rgb + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "LIGHTMAP_OFF" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
attribute vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
uniform lowp vec4 orvex_AmbientSky;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    gl_FragColor = vec4(albedo.rgb * (orvex_AmbientSky.rgb + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
"
      }
      SubProgram "gles3" {
        Keywords { "LIGHTMAP_OFF" "SHADOWS_SCREEN" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
in vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
out highp vec4 xlv_SCREEN;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_SCREEN = gl_Position;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
in highp vec4 xlv_SCREEN;
uniform sampler2D _ShadowMapTexture;
uniform lowp vec4 orvex_AmbientSky;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    // the screen-space map holds how much of the light reaches this pixel
    lowp float shadow = texture(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * shadow;
    _glesFragData = vec4(albedo.rgb * (orvex_AmbientSky.rgb + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "LIGHTMAP_OFF" "SHADOWS_SCREEN" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
attribute vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
varying highp vec4 xlv_SCREEN;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_SCREEN = gl_Position;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
varying highp vec4 xlv_SCREEN;
uniform sampler2D _ShadowMapTexture;
uniform lowp vec4 orvex_AmbientSky;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    // the screen-space map holds how much of the light reaches this pixel
    lowp float shadow = texture2D(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * shadow;
    gl_FragColor = vec4(albedo.rgb * (orvex_AmbientSky.rgb + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
"
      }
      SubProgram "gles3" {
        Keywords { "LIGHTMAP_ON" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvex_LightmapST;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the renderer's rectangle inside its lightmap
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy * orvex_LightmapST.xy + orvex_LightmapST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform sampler2D orvex_Lightmap;
uniform highp vec4 orvex_Lightmap_HDR;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    // the baked light replaces the ambient (realtime lights add in their own passes); its
    // encoding's vector decodes it
    mediump vec4 lightmap = texture(orvex_Lightmap, xlv_TEXCOORD1);
    mediump vec3 baked = orvex_Lightmap_HDR.x * pow(lightmap.a, orvex_Lightmap_HDR.y) * lightmap.rgb;
    _glesFragData = vec4(albedo.rgb * baked, albedo.a);
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "LIGHTMAP_ON" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvex_LightmapST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the renderer's rectangle inside its lightmap
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy * orvex_LightmapST.xy + orvex_LightmapST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform sampler2D orvex_Lightmap;
uniform highp vec4 orvex_Lightmap_HDR;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // the baked light replaces the ambient (realtime lights add in their own passes); its
    // encoding's vector decodes it
    mediump vec4 lightmap = texture2D(orvex_Lightmap, xlv_TEXCOORD1);
    mediump vec3 baked = orvex_Lightmap_HDR.x * pow(lightmap.a, orvex_Lightmap_HDR.y) * lightmap.rgb;
    gl_FragColor = vec4(albedo.rgb * baked, albedo.a);
}
#endif
"
      }
      SubProgram "gles3" {
        Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvex_LightmapST;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec4 xlv_SCREEN;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the renderer's rectangle inside its lightmap
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy * orvex_LightmapST.xy + orvex_LightmapST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_SCREEN = gl_Position;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform sampler2D orvex_Lightmap;
uniform highp vec4 orvex_Lightmap_HDR;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec4 xlv_SCREEN;
uniform sampler2D _ShadowMapTexture;
uniform lowp vec4 orvex_AmbientSky;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    // the baked light replaces the ambient (realtime lights add in their own passes); its
    // encoding's vector decodes it
    mediump vec4 lightmap = texture(orvex_Lightmap, xlv_TEXCOORD1);
    mediump vec3 baked = orvex_Lightmap_HDR.x * pow(lightmap.a, orvex_Lightmap_HDR.y) * lightmap.rgb;
    // the realtime shadow takes the sun out of the baked light: what stays is the ambient
    lowp float shadow = texture(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    baked = min(baked, orvex_AmbientSky.rgb + baked * shadow);
    _glesFragData = vec4(albedo.rgb * baked, albedo.a);
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "LIGHTMAP_ON" "SHADOWS_SCREEN" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvex_LightmapST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
varying highp vec4 xlv_SCREEN;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the renderer's rectangle inside its lightmap
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy * orvex_LightmapST.xy + orvex_LightmapST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_SCREEN = gl_Position;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform sampler2D orvex_Lightmap;
uniform highp vec4 orvex_Lightmap_HDR;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
varying highp vec4 xlv_SCREEN;
uniform sampler2D _ShadowMapTexture;
uniform lowp vec4 orvex_AmbientSky;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // the baked light replaces the ambient (realtime lights add in their own passes); its
    // encoding's vector decodes it
    mediump vec4 lightmap = texture2D(orvex_Lightmap, xlv_TEXCOORD1);
    mediump vec3 baked = orvex_Lightmap_HDR.x * pow(lightmap.a, orvex_Lightmap_HDR.y) * lightmap.rgb;
    // the realtime shadow takes the sun out of the baked light: what stays is the ambient
    lowp float shadow = texture2D(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    baked = min(baked, orvex_AmbientSky.rgb + baked * shadow);
    gl_FragColor = vec4(albedo.rgb * baked, albedo.a);
}
#endif
"
      }
      SubProgram "gles3" {
        Keywords { "LIGHTMAP_OFF" "DYNAMICLIGHTMAP_ON" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvex_DynamicLightmapST;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
in vec3 _glesNormal;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the renderer's rectangle inside its system's realtime lightmap atlas
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy * orvex_DynamicLightmapST.xy + orvex_DynamicLightmapST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform sampler2D orvex_DynamicLightmap;
uniform highp vec4 orvex_DynamicLightmap_HDR;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec3 xlv_NORMAL;
uniform lowp vec4 orvex_AmbientSky;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    // the realtime GI is RGBM over its range (x), in linear or gamma encoding (y); it adds to
    // the ambient and the direct light
    mediump vec4 rgbm = texture(orvex_DynamicLightmap, xlv_TEXCOORD1);
    mediump vec3 realtime = pow(orvex_DynamicLightmap_HDR.x * rgbm.a * rgbm.rgb, vec3(orvex_DynamicLightmap_HDR.y));
    _glesFragData = vec4(albedo.rgb * (orvex_AmbientSky.rgb + realtime + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "LIGHTMAP_OFF" "DYNAMICLIGHTMAP_ON" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvex_DynamicLightmapST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
attribute vec3 _glesNormal;
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the renderer's rectangle inside its system's realtime lightmap atlas
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy * orvex_DynamicLightmapST.xy + orvex_DynamicLightmapST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform sampler2D orvex_DynamicLightmap;
uniform highp vec4 orvex_DynamicLightmap_HDR;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
varying highp vec3 xlv_NORMAL;
uniform lowp vec4 orvex_AmbientSky;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    // the realtime GI is RGBM over its range (x), in linear or gamma encoding (y); it adds to
    // the ambient and the direct light
    mediump vec4 rgbm = texture2D(orvex_DynamicLightmap, xlv_TEXCOORD1);
    mediump vec3 realtime = pow(orvex_DynamicLightmap_HDR.x * rgbm.a * rgbm.rgb, vec3(orvex_DynamicLightmap_HDR.y));
    gl_FragColor = vec4(albedo.rgb * (orvex_AmbientSky.rgb + realtime + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
"
      }
    }
  }
  Pass {
    Name "FORWARD_DELTA"
    Tags { "LightMode"="ForwardAdd" }
    Blend One One
    ZWrite Off
    Program "vp" {
      SubProgram "gles3" {
        Keywords { "DIRECTIONAL" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
in vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    _glesFragData = vec4(albedo.rgb * _LightColor0.rgb * diffuse, 0.0);
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "DIRECTIONAL" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
attribute vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * diffuse, 0.0);
}
#endif
"
      }
      SubProgram "gles3" {
        Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
in vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
out highp vec4 xlv_SCREEN;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_SCREEN = gl_Position;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
in highp vec4 xlv_SCREEN;
uniform sampler2D _ShadowMapTexture;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    // a realtime sun on a lightmapped surface lights it here: its shadow must darken it here too
    lowp float shadow = texture(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    _glesFragData = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * shadow), 0.0);
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
attribute vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
varying highp vec4 xlv_SCREEN;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_SCREEN = gl_Position;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
varying highp vec4 xlv_SCREEN;
uniform sampler2D _ShadowMapTexture;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    // a realtime sun on a lightmapped surface lights it here: its shadow must darken it here too
    lowp float shadow = texture2D(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * shadow), 0.0);
}
#endif
"
      }
      SubProgram "gles3" {
        Keywords { "POINT" }
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
in vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
uniform highp mat4 _LightMatrix0;
// the attenuation ramp, by squared distance in light space (Alpha8)
uniform sampler2D _LightTexture0;
out lowp vec4 _glesFragData;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 l = normalize(_WorldSpaceLightPos0.xyz - xlv_WORLDPOS);
    highp vec3 lc = (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xyz;
    lowp float attenuation = texture(_LightTexture0, vec2(dot(lc, lc))).a;
    lowp float diffuse = max(0.0, dot(n, l));
    _glesFragData = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation), 0.0);
}
#endif
"
      }
      SubProgram "gles " {
        Keywords { "POINT" }
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
attribute vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // the inverse transpose keeps normals perpendicular under non-uniform scale
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
uniform highp mat4 _LightMatrix0;
// the attenuation ramp, by squared distance in light space (Alpha8)
uniform sampler2D _LightTexture0;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 l = normalize(_WorldSpaceLightPos0.xyz - xlv_WORLDPOS);
    highp vec3 lc = (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xyz;
    lowp float attenuation = texture2D(_LightTexture0, vec2(dot(lc, lc))).a;
    lowp float diffuse = max(0.0, dot(n, l));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation), 0.0);
}
#endif
"
      }
    }
  }
  Pass {
    Name "SHADOWCASTER"
    Tags { "LightMode"="ShadowCaster" }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvex_LightShadowBias;
void main()
{
    // the normal bias moves the surface inward by about a texel; the depth bias of directional
    // maps is in clip space (spot maps rely on the device's slope bias)
    highp vec4 v = vec4(_glesVertex.xyz - normalize(_glesNormal) * orvex_LightShadowBias.z, 1.0);
    gl_Position = glstate_matrix_mvp * v;
    gl_Position.z += orvex_LightShadowBias.x * orvex_LightShadowBias.y * gl_Position.w;
}
#endif

#ifdef FRAGMENT
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = vec4(0.0);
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
uniform highp vec4 orvex_LightShadowBias;
void main()
{
    // the normal bias moves the surface inward by about a texel; the depth bias of directional
    // maps is in clip space (spot maps rely on the device's slope bias)
    highp vec4 v = vec4(_glesVertex.xyz - normalize(_glesNormal) * orvex_LightShadowBias.z, 1.0);
    gl_Position = glstate_matrix_mvp * v;
    gl_Position.z += orvex_LightShadowBias.x * orvex_LightShadowBias.y * gl_Position.w;
}
#endif

#ifdef FRAGMENT
void main()
{
    gl_FragColor = vec4(0.0);
}
#endif
"
      }
    }
  }
  // Albedo (or black emission) in lightmap UV space for realtime GI.
  Pass {
    Name "META"
    Tags { "LightMode"="Meta" }
    Cull Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvex_LightmapST;
uniform highp vec4 orvex_DynamicLightmapST;
uniform highp vec4 orvex_MetaVertexControl;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec2 uv = orvex_MetaVertexControl.x > 0.5 ? _glesMultiTexCoord1.xy * orvex_LightmapST.xy + orvex_LightmapST.zw
                                                    : _glesMultiTexCoord1.xy * orvex_DynamicLightmapST.xy + orvex_DynamicLightmapST.zw;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 orvex_MetaFragmentControl;
uniform highp float orvex_OneOverOutputBoost;
uniform highp float orvex_MaxOutputValue;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main()
{
    highp vec4 albedo = vec4(texture(_MainTex, xlv_TEXCOORD0).rgb * _Color.rgb, 1.0);
    albedo.rgb = clamp(pow(albedo.rgb, vec3(clamp(orvex_OneOverOutputBoost, 0.0, 1.0))), vec3(0.0), vec3(orvex_MaxOutputValue));
    _glesFragData = orvex_MetaFragmentControl.x > 0.5 ? albedo : vec4(0.0, 0.0, 0.0, 1.0);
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
uniform highp vec4 orvex_LightmapST;
uniform highp vec4 orvex_DynamicLightmapST;
uniform highp vec4 orvex_MetaVertexControl;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec2 uv = orvex_MetaVertexControl.x > 0.5 ? _glesMultiTexCoord1.xy * orvex_LightmapST.xy + orvex_LightmapST.zw
                                                    : _glesMultiTexCoord1.xy * orvex_DynamicLightmapST.xy + orvex_DynamicLightmapST.zw;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 orvex_MetaFragmentControl;
uniform highp float orvex_OneOverOutputBoost;
uniform highp float orvex_MaxOutputValue;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec4 albedo = vec4(texture2D(_MainTex, xlv_TEXCOORD0).rgb * _Color.rgb, 1.0);
    albedo.rgb = clamp(pow(albedo.rgb, vec3(clamp(orvex_OneOverOutputBoost, 0.0, 1.0))), vec3(0.0), vec3(orvex_MaxOutputValue));
    gl_FragColor = orvex_MetaFragmentControl.x > 0.5 ? albedo : vec4(0.0, 0.0, 0.0, 1.0);
}
#endif
"
      }
    }
  }
}
Fallback "Sample/Unlit"
}
