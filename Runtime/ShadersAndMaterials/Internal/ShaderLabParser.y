/* The shader-language grammar. Tokens come from ShaderLabLexer.l; the actions build the parsed
   tree through the parse context (ShaderParseContext.h), so the values on the parser's stack are
   plain: token texts (freed by the actions, or by the destructors below when the parse stops),
   numbers, keyword values and render-state operands. There is no error recovery: the first
   syntax error ends the parse. */

%define api.pure full
%define api.prefix {shaderlab_yy}
%define api.token.prefix {TOK_}
%param {ShaderLab::ParseContext* ctx}
%expect 0

%code requires {
#include "Runtime/ShadersAndMaterials/Internal/ShaderParseValues.h"
namespace ShaderLab
{
struct ParseContext;
}
}

%code {
#include "Runtime/ShadersAndMaterials/Internal/ShaderLabScanner.h"
#include "Runtime/ShadersAndMaterials/Internal/ShaderParseContext.h"
#include "Runtime/ShadersAndMaterials/Internal/ShaderParseActions.h"

using namespace ShaderLab;

static int shaderlab_yylex(SHADERLAB_YYSTYPE* value, ParseContext* ctx)
{
    return ScanToken(*ctx, value);
}

static void shaderlab_yyerror(ParseContext* ctx, const char* message)
{
    ctx->ReportParseError(message);
}
}

%union {
    char* text;
    float number;
    int value;
    unsigned int combiner;
    ShaderLab::ParseValue val;
    ShaderLab::ParseColor color;
    float vec[4];
}

/* Mid-rule actions that take a text clear its slot, so a later stop does not free it again. */
%destructor { ctx->FreeToken($$); } <text>

%token <text> ID STRING BRACKET
%token <number> NUMBER

/* general words */
%token PROPERTIES RANGE BIND BINDCHANNELS TAGS LOD SHADER SUBSHADER CATEGORY FALLBACK DEPENDENCY
%token CUSTOMEDITOR ON OFF SEPARATESPECULAR OFFSET NAME ZWRITE ZTEST ALPHATEST FOG STENCIL COLORMASK
%token ALPHATOMASK CULL MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS BLEND BLENDOP
%token COLORMATERIAL COLOR LIGHTING PASS GRABPASS USEPASS PROGRAM SUBPROGRAM GPUPROGRAMID
%token <value> CULLMODE BLENDFACTOR BLENDOPERATION

/* texture stages, texture dimensions and program parameters */
%token SETTEXTURE
%token <value> TEXDIM
%token FLOAT VECTOR MATRIX MATRIXHALF KEYWORDS CONSTBUFFER BINDCB SETBUFFER VECTORINT SCALARINT
%token VECTORBOOL SCALARBOOL VECTORHALF SCALARHALF VECTORSHORT SCALARSHORT

/* words of the other modes */
%token <value> CHANNEL CMPFUNC MASK TEXGENMODE FOGMODE COLORMATERIALMODE
%token MODE DENSITY
%token STENCILREF STENCILREADMASK STENCILWRITEMASK
%token <value> STENCILCOMP STENCILPASS STENCILFAIL STENCILZFAIL STENCILOP
%token CONSTANTCOLOR COMBINE ONE QUAD DOUBLE LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGEN
%token <value> SOURCE

%type <val> value switch comparison factor blend_operation cull_mode mask stencil_operation
%type <color> color
%type <vec> vector_default
%type <value> on_off source scale
%type <combiner> combine

%%

shader
    : SHADER STRING { ctx->SetShaderName($2); $2 = nullptr; } '{' properties body '}'
    ;

/* properties */

properties
    : %empty
    | PROPERTIES '{' property_list '}'
    ;

property_list
    : %empty
    | property_list property
    ;

property
    : attributes ID '(' STRING ',' property_kind { ctx->AddProperty($2, $4); }
    ;

attributes
    : %empty { ctx->words.clear(); }
    | attributes BRACKET { ctx->words.emplace_back($2); ctx->FreeToken($2); }
    ;

property_kind
    : COLOR ')' '=' vector_default { SetVectorProperty(ctx, kParserPropColor, $4); }
    | FLOAT ')' '=' vector_default { SetVectorProperty(ctx, kParserPropVector, $4); }
    | VECTOR ')' '=' vector_default { SetVectorProperty(ctx, kParserPropVector, $4); }
    | FLOAT ')' '=' NUMBER { SetFloatProperty(ctx, $4); }
    | RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER { SetRangeProperty(ctx, $9, $3, $5); }
    | TEXDIM ')' '=' STRING { SetTextureProperty(ctx, $1, $4); }
    | TEXDIM ')' '=' STRING '{' texture_options '}' { SetTextureProperty(ctx, $1, $4); }
    ;

vector_default
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')' { $$[0] = $2; $$[1] = $4; $$[2] = $6; $$[3] = $8; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')' { $$[0] = $2; $$[1] = $4; $$[2] = $6; $$[3] = 1.0f; }
    ;

texture_options
    : %empty
    | texture_options texture_option
    ;

texture_option
    : TEXDIM
    | TEXGEN TEXGENMODE { WarnTexGen(ctx); }
    | MATRIX BRACKET { WarnTextureMatrix(ctx, $2); }
    | LIGHTMAPMODE
    ;

/* shader body */

body
    : %empty
    | body body_item
    ;

body_item
    : category
    | subshader
    | fallback
    | dependency
    | custom_editor
    ;

category
    : CATEGORY '{' { ctx->PushState(); } commands body '}' { ctx->PopState(); }
    ;

subshader
    : SUBSHADER '{' { ctx->BeginSubShader(); } subshader_passes '}' { ctx->EndSubShader(); }
    ;

subshader_passes
    : commands any_pass
    | subshader_passes commands any_pass
    ;

any_pass
    : pass
    | grab_pass
    | use_pass
    ;

fallback
    : FALLBACK STRING { SetFallback(ctx, $2); }
    | FALLBACK STRING ',' NUMBER { SetFallback(ctx, $2); }
    | FALLBACK OFF { ctx->shader->noFallback = true; }
    ;

dependency
    : DEPENDENCY STRING '=' STRING { AddDependency(ctx, $2, $4); }
    ;

custom_editor
    : CUSTOMEDITOR STRING { ctx->shader->customEditor = $2; ctx->FreeToken($2); }
    ;

pass
    : PASS '{' { ctx->BeginPass(); } commands texture_stages '}' { ctx->EndPass(); }
    ;

grab_pass
    : GRABPASS '{' { ctx->BeginGrabPass(); } grab_items '}' { ctx->EndGrabPass(); }
    ;

grab_items
    : %empty
    | grab_items grab_item
    ;

grab_item
    : TAGS '{' tag_list '}' { ctx->MergeTags(ctx->grabPass->tags); }
    | NAME STRING { ctx->grabPass->name = UpperCaseToken(ctx, $2); }
    | STRING { ctx->grabPass->textureName = $1; ctx->FreeToken($1); }
    ;

use_pass
    : USEPASS STRING { ctx->AddUsePass($2); }
    ;

tag_list
    : %empty
    | tag_list tag
    ;

tag
    : ID '=' ID { ctx->AddTag($1, $3); }
    | STRING '=' STRING { ctx->AddTag($1, $3); }
    ;

/* state commands */

commands
    : %empty
    | commands command
    ;

command
    : LOD NUMBER { ctx->Top().lod = NumberToInt($2); }
    | NAME STRING { ctx->Top().name = UpperCaseToken(ctx, $2); }
    | TAGS '{' tag_list '}' { ctx->MergeTags(ctx->Top().tags); }
    | BINDCHANNELS '{' bind_list '}'
    | MATERIAL '{' material_list '}'
    | FOG '{' fog_list '}'
    | STENCIL '{' stencil_list '}'
    | COLOR color { ctx->Top().color = ToVector($2); }
    | LIGHTING on_off { ctx->Top().lighting = $2 != 0; }
    | SEPARATESPECULAR on_off { ctx->Top().specularHighlights = $2 != 0; }
    | COLORMATERIAL COLORMATERIALMODE { ctx->Top().colorMaterial = $2; }
    | ALPHATOMASK switch { ctx->Top().alphaToMask = ToFloat($2); }
    | ZWRITE switch { ctx->Top().zWrite = ToFloat($2); }
    | ZTEST comparison { ctx->Top().zTest = ToFloat($2); }
    | ZTEST ON { ctx->Top().zTest = Literal(4.0f); }
    | ZTEST OFF { ctx->Top().zTest = Literal(0.0f); }
    | ALPHATEST comparison value { ctx->Top().alphaFunc = ToFloat($2); ctx->Top().alphaRef = ToFloat($3); }
    | ALPHATEST ON value { ctx->Top().alphaFunc = Literal(4.0f); ctx->Top().alphaRef = ToFloat($3); }
    | ALPHATEST OFF { ctx->Top().alphaFunc = Literal(0.0f); }
    | CULL cull_mode { ctx->Top().cull = ToFloat($2); }
    | CULL OFF { ctx->Top().cull = Literal(0.0f); }
    | COLORMASK mask { ctx->Top().colorMask = ToFloat($2); }
    | COLORMASK OFF { ctx->Top().colorMask = Literal(0.0f); }
    | BLEND factor factor { SetBlend(ctx->Top(), $2, $3, $2, $3); }
    | BLEND factor factor ',' factor factor { SetBlend(ctx->Top(), $2, $3, $5, $6); }
    | BLEND OFF { SetBlendOff(ctx->Top()); }
    | BLENDOP blend_operation { ctx->Top().blendOp = ToFloat($2); ctx->Top().blendOpAlpha = ToFloat($2); }
    | BLENDOP blend_operation ',' blend_operation { ctx->Top().blendOp = ToFloat($2); ctx->Top().blendOpAlpha = ToFloat($4); }
    | OFFSET value ',' value { ctx->Top().offsetFactor = ToFloat($2); ctx->Top().offsetUnits = ToFloat($4); }
    | GPUPROGRAMID NUMBER { ctx->Top().programSetting = NumberToInt($2); }
    | program
    ;

bind_list
    : %empty
    | bind_list BIND STRING ',' CHANNEL { ctx->BindChannel($3, $5, true, ctx->Top().channelBindings); }
    ;

material_list
    : %empty
    | material_list material_item
    ;

material_item
    : AMBIENT color { ctx->Top().ambient = ToVector($2); }
    | DIFFUSE color { ctx->Top().diffuse = ToVector($2); }
    | SPECULAR color { ctx->Top().specular = ToVector($2); }
    | EMISSION color { ctx->Top().emission = ToVector($2); }
    | SHININESS value { ctx->Top().shininess = ToFloat($2); }
    ;

fog_list
    : %empty
    | fog_list fog_item
    ;

fog_item
    : COLOR color { ctx->Top().fogColor = ToVector($2); }
    | MODE FOGMODE { ctx->Top().fogMode = $2; }
    | DENSITY value { ctx->Top().fogDensity = ToFloat($2); }
    | RANGE value ',' value { ctx->Top().fogStart = ToFloat($2); ctx->Top().fogEnd = ToFloat($4); }
    ;

stencil_list
    : %empty
    | stencil_list stencil_item
    ;

stencil_item
    : STENCILREF value { ctx->Top().stencilRef = ToFloat($2); }
    | STENCILREADMASK value { ctx->Top().stencilReadMask = ToFloat($2); }
    | STENCILWRITEMASK value { ctx->Top().stencilWriteMask = ToFloat($2); }
    | STENCILCOMP comparison { StencilGroup(ctx->Top(), $1).comp = ToFloat($2); }
    | STENCILPASS stencil_operation { StencilGroup(ctx->Top(), $1).pass = ToFloat($2); }
    | STENCILFAIL stencil_operation { StencilGroup(ctx->Top(), $1).fail = ToFloat($2); }
    | STENCILZFAIL stencil_operation { StencilGroup(ctx->Top(), $1).zFail = ToFloat($2); }
    ;

/* operands */

value
    : NUMBER { $$ = ParseValue{$1, -1}; }
    | BRACKET { $$ = PropertyValue(ctx, $1); }
    ;

switch
    : ON { $$ = ParseValue{1.0f, -1}; }
    | OFF { $$ = ParseValue{0.0f, -1}; }
    | BRACKET { $$ = PropertyValue(ctx, $1); }
    ;

on_off
    : ON { $$ = 1; }
    | OFF { $$ = 0; }
    ;

comparison
    : CMPFUNC { $$ = ParseValue{float($1), -1}; }
    | BRACKET { $$ = PropertyValue(ctx, $1); }
    ;

factor
    : BLENDFACTOR { $$ = ParseValue{float($1), -1}; }
    | BRACKET { $$ = PropertyValue(ctx, $1); }
    ;

blend_operation
    : BLENDOPERATION { $$ = ParseValue{float($1), -1}; }
    | BRACKET { $$ = PropertyValue(ctx, $1); }
    ;

cull_mode
    : CULLMODE { $$ = ParseValue{float($1), -1}; }
    | BRACKET { $$ = PropertyValue(ctx, $1); }
    ;

mask
    : MASK { $$ = ParseValue{float($1), -1}; }
    | BRACKET { $$ = PropertyValue(ctx, $1); }
    ;

stencil_operation
    : STENCILOP { $$ = ParseValue{float($1), -1}; }
    | BRACKET { $$ = PropertyValue(ctx, $1); }
    ;

color
    : '(' value ',' value ',' value ',' value ')' { $$ = ParseColor{{$2, $4, $6, $8}, -1}; }
    | '(' value ',' value ',' value ')' { $$ = ParseColor{{$2, $4, $6, ParseValue{1.0f, -1}}, -1}; }
    | BRACKET { $$ = PropertyColor(ctx, $1); }
    ;

/* fixed-function texture stages */

texture_stages
    : %empty
    | texture_stages texture_stage
    ;

texture_stage
    : SETTEXTURE BRACKET { BeginTextureStage(ctx, $2); $2 = nullptr; } texture_stage_block { ctx->stages.push_back(ctx->stage); }
    ;

texture_stage_block
    : %empty
    | '{' stage_settings '}'
    ;

stage_settings
    : %empty
    | stage_settings stage_setting
    ;

stage_setting
    : CONSTANTCOLOR color { ctx->stage.constantColor = ToVector($2); ctx->stage.hasConstantColor = true; }
    | COMBINE combine { ctx->stage.colorCombiner = $2; ctx->stage.alphaCombiner = $2; }
    | COMBINE combine ',' combine { ctx->stage.colorCombiner = $2; ctx->stage.alphaCombiner = $4 | 0x40004u; }
    | MATRIX BRACKET { SetStageMatrix(ctx, $2); }
    ;

combine
    : source scale { $$ = Combiner($2, $1, 0, 0); }
    | source '*' source scale { $$ = Combiner($4, $1, 1, $3); }
    | source '+' source scale { $$ = Combiner($4, $1, 2, $3); }
    | source '-' source scale { $$ = Combiner($4, $1, 4, $3); }
    | source LERP '(' source ')' source scale { $$ = Combiner($7, $1, 0x80 + $4, $6); }
    | source '*' source '+' source scale { $$ = Combiner($6, $1, 0xA0 + $3, $5); }
    | source '+' '-' source scale { WarnRemovedCombiner(ctx, "+-"); $$ = Combiner($5, $1, 2, $4); }
    | source DOT3 source scale { WarnRemovedCombiner(ctx, "dot3"); $$ = Combiner($4, $1, 2, $3); }
    | source DOT3RGBA source scale { WarnRemovedCombiner(ctx, "dot3rgba"); $$ = Combiner($4, $1, 2, $3); }
    | source '*' source '-' source scale { WarnRemovedCombiner(ctx, "*-"); $$ = Combiner($6, $1, 0xA0 + $3, $5); }
    | source '*' source '+' '-' source scale { WarnRemovedCombiner(ctx, "*+-"); $$ = Combiner($7, $1, 0xA0 + $3, $6); }
    ;

source
    : SOURCE { $$ = $1; }
    | ONE '-' SOURCE { $$ = $3 + 8; }
    ;

scale
    : %empty { $$ = 1; }
    | DOUBLE { $$ = 2; }
    | QUAD { $$ = 4; }
    ;

/* GPU programs */

program
    : PROGRAM STRING { ctx->BeginProgram($2); $2 = nullptr; } '{' sub_programs '}' { ctx->EndProgram(); }
    ;

sub_programs
    : %empty
    | sub_programs sub_program
    ;

sub_program
    : SUBPROGRAM STRING { ctx->BeginSubProgram($2); $2 = nullptr; } '{' sub_program_items '}' { ctx->EndSubProgram(); }
    | SUBPROGRAM { ctx->BeginSubProgram(nullptr); } '{' sub_program_items '}' { ctx->EndSubProgram(); }
    ;

sub_program_items
    : %empty
    | sub_program_items sub_program_item
    ;

sub_program_item
    : STRING { SetProgramSource(ctx, $1); }
    | BIND STRING CHANNEL { BindProgramChannel(ctx, $2, $3); }
    | KEYWORDS '{' { ctx->words.clear(); } keyword_list '}' { SetProgramKeywords(ctx); }
    | FLOAT NUMBER BRACKET { AddVector(ctx, kParserParamFloat, $2, $3, 1.0f); }
    | VECTOR NUMBER BRACKET { AddVector(ctx, kParserParamFloat, $2, $3, 4.0f); }
    | VECTOR NUMBER BRACKET NUMBER { AddVector(ctx, kParserParamFloat, $2, $3, $4); }
    | SCALARINT NUMBER BRACKET { AddVector(ctx, kParserParamInt, $2, $3, 1.0f); }
    | VECTORINT NUMBER BRACKET NUMBER { AddVector(ctx, kParserParamInt, $2, $3, $4); }
    | SCALARBOOL NUMBER BRACKET { AddVector(ctx, kParserParamBool, $2, $3, 1.0f); }
    | VECTORBOOL NUMBER BRACKET NUMBER { AddVector(ctx, kParserParamBool, $2, $3, $4); }
    | SCALARHALF NUMBER BRACKET { AddVector(ctx, kParserParamHalf, $2, $3, 1.0f); }
    | VECTORHALF NUMBER BRACKET NUMBER { AddVector(ctx, kParserParamHalf, $2, $3, $4); }
    | SCALARSHORT NUMBER BRACKET { AddVector(ctx, kParserParamShort, $2, $3, 1.0f); }
    | VECTORSHORT NUMBER BRACKET NUMBER { AddVector(ctx, kParserParamShort, $2, $3, $4); }
    | MATRIX NUMBER BRACKET { AddMatrix(ctx, kParserParamFloat, $2, $3, 4.0f); }
    | MATRIX NUMBER BRACKET NUMBER { AddMatrix(ctx, kParserParamFloat, $2, $3, $4); }
    | MATRIXHALF NUMBER BRACKET { AddMatrix(ctx, kParserParamHalf, $2, $3, 4.0f); }
    | MATRIXHALF NUMBER BRACKET NUMBER { AddMatrix(ctx, kParserParamHalf, $2, $3, $4); }
    | SETTEXTURE NUMBER BRACKET TEXDIM NUMBER { AddTexture(ctx, NumberToInt($2), $3, $4, NumberToInt($5)); }
    | SETTEXTURE NUMBER BRACKET TEXDIM { AddTexture(ctx, NumberToInt($2), $3, $4, -1); }
    | SETTEXTURE BRACKET TEXDIM { AddTexture(ctx, -1, $2, $3, -1); }
    | CONSTBUFFER STRING NUMBER { AddConstantBuffer(ctx, $2, $3); }
    | BINDCB STRING NUMBER { AddConstantBufferBinding(ctx, $2, $3); }
    | SETBUFFER NUMBER BRACKET { AddBuffer(ctx, $2, $3); }
    ;

keyword_list
    : %empty
    | keyword_list STRING { ctx->words.emplace_back($2); ctx->FreeToken($2); }
    ;

%%
