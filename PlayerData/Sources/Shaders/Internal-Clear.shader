// Clears any mix of colour (bit 0 of the pass index), depth (bit 1) and stencil (bit 2, to 0) by
// drawing a quad in the vertex colour at the depth of its vertices.
Shader "Hidden/InternalClear" {
SubShader {
  // pass 0: nothing
  Pass {
    ZTest Always
    Cull Off
    ColorMask 0
    ZWrite Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = xlv_COLOR;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
      }
    }
  }
  // pass 1: colour
  Pass {
    ZTest Always
    Cull Off
    ColorMask RGBA
    ZWrite Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = xlv_COLOR;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
      }
    }
  }
  // pass 2: depth
  Pass {
    ZTest Always
    Cull Off
    ColorMask 0
    ZWrite On
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = xlv_COLOR;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
      }
    }
  }
  // pass 3: colour, depth
  Pass {
    ZTest Always
    Cull Off
    ColorMask RGBA
    ZWrite On
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = xlv_COLOR;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
      }
    }
  }
  // pass 4: stencil
  Pass {
    ZTest Always
    Cull Off
    ColorMask 0
    ZWrite Off
    Stencil { Ref 0 Comp Always Pass Replace }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = xlv_COLOR;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
      }
    }
  }
  // pass 5: colour, stencil
  Pass {
    ZTest Always
    Cull Off
    ColorMask RGBA
    ZWrite Off
    Stencil { Ref 0 Comp Always Pass Replace }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = xlv_COLOR;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
      }
    }
  }
  // pass 6: depth, stencil
  Pass {
    ZTest Always
    Cull Off
    ColorMask 0
    ZWrite On
    Stencil { Ref 0 Comp Always Pass Replace }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = xlv_COLOR;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
      }
    }
  }
  // pass 7: colour, depth, stencil
  Pass {
    ZTest Always
    Cull Off
    ColorMask RGBA
    ZWrite On
    Stencil { Ref 0 Comp Always Pass Replace }
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es

#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = xlv_COLOR;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES

#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
      }
    }
  }
}
Fallback Off
}
