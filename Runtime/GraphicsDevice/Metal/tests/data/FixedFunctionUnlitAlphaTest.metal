#include <metal_stdlib>
using namespace metal;


/* Vertex Program */

struct ffpMtlVProgInput
{
	float4	pos [[attribute(0)]];
	float4 color [[attribute(1)]];
	float2 texcoord0 [[attribute(2)]];
};
struct ffpMtlVProgOutput
{
	float4	screen_pos [[position]];
	float4	v_color;
	float2 texcoord0;
	float	point_sz [[point_size]];
};

struct LightSourceParameters
{
	float4	diffuse;
	float4	position;
	float4	atten;
	float3	spotDirection;
};
struct MaterialParameters
{
	float4	diffuse;
	float4	specular;
	float	shininess;
};

struct ffpMtlVProgUniform
{
	float4x4	mvp;
	float4x4	mv;
	float4x4	normalMatrix;
	float4	textureST0;
	float4	textureST1;
	float4	textureST2;
	float4	textureST3;
	float4	fogColor;
	float4	fogParams;
	float4	lightmodel_ambient;
	float4	ff_color;
	float4	mat_ambient;
	float4	mat_diffuse;
	float4	mat_specular;
	float4	mat_shininess;
	float4	mat_emission;
	float4	light0Diffuse;
	float4	light1Diffuse;
	float4	light2Diffuse;
	float4	light3Diffuse;
	float4	light4Diffuse;
	float4	light5Diffuse;
	float4	light6Diffuse;
	float4	light7Diffuse;
	float4	light0Position;
	float4	light1Position;
	float4	light2Position;
	float4	light3Position;
	float4	light4Position;
	float4	light5Position;
	float4	light6Position;
	float4	light7Position;
	float4	light0SpotDirection;
	float4	light1SpotDirection;
	float4	light2SpotDirection;
	float4	light3SpotDirection;
	float4	light4SpotDirection;
	float4	light5SpotDirection;
	float4	light6SpotDirection;
	float4	light7SpotDirection;
	float4	light0Atten;
	float4	light1Atten;
	float4	light2Atten;
	float4	light3Atten;
	float4	light4Atten;
	float4	light5Atten;
	float4	light6Atten;
	float4	light7Atten;
};
vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& mtl_u [[buffer(0)]])
{
	ffpMtlVProgOutput mtl_o;
	mtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;
	mtl_o.point_sz = 1.0f;
	mtl_o.texcoord0 = mtl_i.texcoord0 * mtl_u.textureST0.xy + mtl_u.textureST0.zw;
	float4 vertexColor = mtl_i.color;
    mtl_o.v_color = vertexColor;
	return mtl_o;
};


/* Fragment Shader */

struct ffpMtlFShaderInput
{
	float4 v_color;
	float2 texcoord0;
};
struct ffpMtlFShaderOutput
{
	float4 fragData0 [[color(0)]];
};
struct ffpMtlFShaderUniform
{
	float4	textureEnvColor0;
	float4	textureEnvColor1;
	float4	textureEnvColor2;
	float4	textureEnvColor3;
	float4	alphaTestReference;
};
fragment ffpMtlFShaderOutput ffpMtlFShaderMain(
	ffpMtlFShaderInput mtl_i [[stage_in]],
	texture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],
	constant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]
)
{
	ffpMtlFShaderOutput mtl_o;
    float4 color = mtl_i.v_color;
    {
        /* Combiner 0 */
		float4 texture = tex0.sample(smp0, mtl_i.texcoord0);
		float4 prev = mtl_i.v_color;
		(void)prev;
        color = (texture).rgba * (mtl_u.textureEnvColor0).rgba;
    }
    if(color.a <= mtl_u.alphaTestReference.a)
        discard_fragment();
	mtl_o.fragData0 = color;
	return mtl_o;
};
