// Each rule of the validation list, firing and not firing, over one small scene.

#include "Platform/Metal/tests/MetalFixture.h"

namespace
{
using MetalTest::MetalFixture;
using Metal::ValidationRule;

// One row of the rule table. The test opens a scene, runs act on it and then compares the logged
// errors with the remaining fields.
struct RuleCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and reach the
    // scene through the fixture they are given.
    void (*act)(MetalFixture& f);
    int errors; // of `rule`; 0: the rule does not fire, and nothing else does
    ValidationRule rule;
    // Looked for in the first error of the rule. Where a case expects two errors, the second is
    // counted but its message is not checked.
    const char* text; // part of the message
};

// Reads vertices 0 to 2, which take up the whole 60-byte vertex buffer at 20 bytes each. Starting
// one vertex later is enough to run past the end.
void Draw(MetalFixture& f)
{
    Metal::DrawPrimitives(f.encoder, Metal::PrimitiveType::Triangle, 0, 3);
}

// Three 16-bit indices from offset 0 use exactly the 6 bytes of the index buffer.
void DrawIndexed(MetalFixture& f)
{
    Metal::DrawIndexedPrimitives(f.encoder, Metal::PrimitiveType::Triangle, 3, Metal::IndexType::UInt16, f.indexBuffer, 0);
}

// For cases whose encoder is still open: the fixture ends it and commits, and the wait makes sure
// that errors found at completion are logged before the case goes on.
void CommitAndWait(MetalFixture& f)
{
    f.EndAndCommit();
    Metal::WaitUntilCompleted(f.commandBuffer);
}

// A pipeline into the scene's pass, with the pass made to differ from it.
void DrawInto(MetalFixture& f, Metal::Texture* color, Metal::Texture* depth)
{
    // The scene's encoder must be ended first, because a command buffer refuses a second encoder
    // while one is open. The replacement is stored in f.encoder so that BindScene, Draw and the
    // fixture's later clean-up work on the new pass.
    Metal::EndEncoding(f.encoder);
    Metal::Release(f.encoder);
    Metal::RenderPassDescriptor pass;
    Metal::ColorAttachment(&pass, 0)->texture.Reset(color);
    if (depth != nullptr)
        Metal::DepthAttachment(&pass)->texture.Reset(depth);
    f.encoder = Metal::NewRenderCommandEncoder(f.commandBuffer, &pass);
    f.BindScene();
    Draw(f);
    // Takes over the caller's references, which is why the table can pass the result of NewTexture
    // straight in. Depth may be null here.
    Metal::Release(color);
    Metal::Release(depth);
}

// Many rules appear in pairs, a breaking case next to one just inside the limit with 0 errors, so
// a check that is off by one fails on one side. Keep the pair together when a limit changes.
const RuleCase kCases[] = {
    // Encoders.
    {"ValidDrawAndCommit", [](MetalFixture& f) { f.BindScene(); Draw(f); DrawIndexed(f); CommitAndWait(f); }, 0,
     ValidationRule::Encoder, ""},
    {"SecondEncoderWhileOneIsOpen",
     [](MetalFixture& f) { EXPECT_EQ(Metal::NewBlitCommandEncoder(f.commandBuffer), nullptr); }, 1,
     ValidationRule::Encoder, "still has an encoder open"},
    {"SecondEncoderAfterTheFirstEnded",
     [](MetalFixture& f)
     {
         // With the first encoder ended, the same blit encoder request that is refused in the case
         // above succeeds.
         Metal::EndEncoding(f.encoder);
         Metal::BlitCommandEncoder* blit = Metal::NewBlitCommandEncoder(f.commandBuffer);
         EXPECT_NE(blit, nullptr);
         Metal::EndEncoding(blit);
         Metal::Release(blit);
     },
     0, ValidationRule::Encoder, ""},
    {"DrawAfterEndEncoding", [](MetalFixture& f) { f.BindScene(); Metal::EndEncoding(f.encoder); Draw(f); }, 1,
     ValidationRule::Encoder, "drawPrimitives after endEncoding"},
    {"DrawWithoutAPipeline",
     [](MetalFixture& f)
     {
         // The vertex buffer is bound but no pipeline is. Exactly one Encoder error is expected,
         // for the missing pipeline.
         Metal::SetVertexBuffer(f.encoder, f.vertexBuffer, 0, 1);
         Draw(f);
     },
     1, ValidationRule::Encoder, "without a render pipeline state"},
    {"EndEncodingTwice", [](MetalFixture& f) { Metal::EndEncoding(f.encoder); Metal::EndEncoding(f.encoder); }, 1,
     ValidationRule::Encoder, "endEncoding called twice"},
    {"CommitWithAnOpenEncoder",
     [](MetalFixture& f)
     {
         // The error comes from the commit. Ending the encoder afterwards must not add a second
         // one, as the count of 1 shows.
         Metal::Commit(f.commandBuffer);
         Metal::WaitUntilCompleted(f.commandBuffer);
         Metal::EndEncoding(f.encoder);
     },
     1, ValidationRule::Encoder, "has an encoder open"},
    {"EncodingAfterTheCommit",
     [](MetalFixture& f)
     {
         // Two errors are expected: one for committing with the encoder open and one for setting
         // the cull mode afterwards. The late command must also be missing from the record, hence
         // the count of 0.
         Metal::Commit(f.commandBuffer);
         Metal::SetCullMode(f.encoder, Metal::CullMode::Back);
         Metal::WaitUntilCompleted(f.commandBuffer);
         EXPECT_EQ(Metal::CountCommands(Metal::GetRecord(f.commandBuffer), Metal::CommandKind::SetCullMode), 0);
         Metal::EndEncoding(f.encoder);
     },
     2, ValidationRule::Encoder, "has an encoder open"},
    {"CommitTwice",
     [](MetalFixture& f)
     {
         // The first commit is valid, so the single error belongs to the second.
         CommitAndWait(f);
         Metal::Commit(f.commandBuffer);
     },
     1, ValidationRule::Encoder, "committed twice"},
    // Pipelines.
    {"FragmentFunctionAsTheVertexStage",
     [](MetalFixture& f)
     {
         // A failed pipeline reports in two places, the Error handed back to the caller and the
         // validation log, and both are checked. The caller owns the Error and releases it.
         Metal::RenderPipelineDescriptor descriptor;
         descriptor.vertexFunction.Reset(f.fragmentFunction);
         Metal::Error* error = nullptr;
         EXPECT_EQ(Metal::NewRenderPipelineState(f.device, &descriptor, &error), nullptr);
         EXPECT_STREQ(Metal::GetLocalizedFailureReason(error), "The vertex function 'sceneFragment' is not a vertex function.");
         Metal::Release(error);
     },
     1, ValidationRule::Pipeline, "is not a vertex function"},
    {"AttributeMissingFromTheVertexDescriptor",
     [](MetalFixture& f)
     {
         // The false argument asks the fixture for a pipeline whose vertex descriptor lacks
         // attribute 1, while the formats and sample count are ordinary. Creation must return null
         // and fill in the error.
         Metal::Error* error = nullptr;
         EXPECT_EQ(f.NewPipeline(Metal::PixelFormat::RGBA8Unorm, Metal::PixelFormat::Invalid, 1, false, &error), nullptr);
         EXPECT_NE(Metal::GetLocalizedDescription(error), nullptr);
         Metal::Release(error);
     },
     1, ValidationRule::Pipeline, "Vertex attribute 1 of function 'sceneVertex' is missing"},
    {"ColorFormatDiffersFromThePass",
     [](MetalFixture& f) { DrawInto(f, f.NewTexture(Metal::PixelFormat::BGRA8Unorm, 4, 4), nullptr); }, 1,
     ValidationRule::Pipeline, "colour attachment 0: the pipeline's pixel format 70 differs from the pass's 80"},
    {"DepthFormatDiffersFromThePass",
     [](MetalFixture& f)
     {
         // The colour format matches the pipeline's, so depth is the sole difference: the pipeline
         // has no depth format, which prints as 0, and the pass has Depth32Float, 252.
         DrawInto(f, f.NewTexture(Metal::PixelFormat::RGBA8Unorm, 4, 4),
                  f.NewTexture(Metal::PixelFormat::Depth32Float, 4, 4));
     },
     1, ValidationRule::Pipeline, "depth pixel format 0 differs from the pass's 252"},
    {"SampleCountDiffersFromThePass",
     [](MetalFixture& f) { DrawInto(f, f.NewTexture(Metal::PixelFormat::RGBA8Unorm, 4, 4, 1, 4), nullptr); }, 1,
     ValidationRule::Pipeline, "sample count 1 differs from the pass's 4"},
    // Bounds.
    {"VertexBufferOffsetPastItsEnd",
     [](MetalFixture& f) { Metal::SetVertexBuffer(f.encoder, f.vertexBuffer, 61, 1); }, 1, ValidationRule::Bounds,
     "offset 61 is past the end of buffer 'vertices' (60 bytes)"},
    {"VertexBufferOffsetAtItsEnd", [](MetalFixture& f) { Metal::SetVertexBuffer(f.encoder, f.vertexBuffer, 60, 1); }, 0,
     ValidationRule::Bounds, ""},
    {"BufferIndexPastTheLast", [](MetalFixture& f) { Metal::SetFragmentBuffer(f.encoder, f.constants, 0, 31); }, 1,
     ValidationRule::Bounds, "index 31 is past the last buffer index 30"},
    {"TextureIndexPastTheLast", [](MetalFixture& f) { Metal::SetFragmentTexture(f.encoder, f.target, 31); }, 1,
     ValidationRule::Bounds, "setFragmentTexture: index 31"},
    {"SamplerIndexPastTheLast", [](MetalFixture& f) { Metal::SetVertexSamplerState(f.encoder, nullptr, 16); }, 1,
     ValidationRule::Bounds, "setVertexSamplerState: index 16 is past the last index 15"},
    {"LastSamplerIndex", [](MetalFixture& f) { Metal::SetFragmentSamplerState(f.encoder, nullptr, 15); }, 0,
     ValidationRule::Bounds, ""},
    {"VerticesPastTheBufferEnd",
     [](MetalFixture& f)
     {
         // Drawing 3 vertices from vertex 1 reaches vertex 3, which starts at 3 * 20 = 60, the end
         // of the buffer. Attribute 0 is 16 bytes long and so would read up to 76. Both vertex
         // attributes run past the end, which gives two errors.
         f.BindScene();
         Metal::DrawPrimitives(f.encoder, Metal::PrimitiveType::Triangle, 1, 3);
     },
     2, ValidationRule::Bounds, "vertex attribute 0 reads bytes up to 76 of buffer 'vertices' at index 1, which has 60"},
    {"VertexAttributeBufferNotBound",
     [](MetalFixture& f)
     {
         // Buffer index 0 is bound so that its absence is not reported too. The two attributes
         // both read index 1, hence two errors from one missing buffer.
         Metal::SetRenderPipelineState(f.encoder, f.pipeline);
         Metal::SetVertexBuffer(f.encoder, f.constants, 0, 0);
         Draw(f);
     },
     2, ValidationRule::Bounds, "reads buffer index 1, where no buffer is bound"},
    {"IndexRangePastTheIndexBuffer",
     [](MetalFixture& f)
     {
         f.BindScene();
         // Three 2-byte indices from offset 2 end at byte 8, past the 6 bytes of the buffer.
         Metal::DrawIndexedPrimitives(f.encoder, Metal::PrimitiveType::Triangle, 3, Metal::IndexType::UInt16,
                                      f.indexBuffer, 2);
     },
     1, ValidationRule::Bounds, "indices 3 from offset 2 read past the end of index buffer 'indices' (6 bytes)"},
    {"IndexOfAVertexPastTheBuffer",
     [](MetalFixture& f)
     {
         f.BindScene();
         // The index range itself is fine here. The third index now names vertex 3, so the check
         // has to read the index values, and it reports the two attributes just as the non-indexed
         // case does. The write comes before the draw so that the draw sees it.
         static_cast<uint16_t*>(Metal::GetContents(f.indexBuffer))[2] = 3;
         DrawIndexed(f);
     },
     2, ValidationRule::Bounds, "reads bytes up to 76"},
    {"ConstantBlockShorterThanItsStruct",
     [](MetalFixture& f)
     {
         f.BindScene();
         // Four blocks of 80 bytes make 320, and 320 - 79 = 241 leaves 79 bytes, one short of the
         // struct.
         Metal::SetVertexBuffer(f.encoder, f.constants, 4 * MetalTest::kUniformBytes - 79, 0);
         Draw(f);
     },
     1, ValidationRule::Bounds,
     "the vertex block bound at offset 241 of buffer 'constants' has 79 bytes, shorter than the 80-byte struct "
     "Uniforms of 'sceneVertex'"},
    {"ConstantBlockEndingAtTheBufferEnd",
     [](MetalFixture& f)
     {
         f.BindScene();
         // Offset 3 * 80 = 240 leaves exactly 80 bytes, the smallest remainder that is accepted.
         Metal::SetVertexBuffer(f.encoder, f.constants, 3 * MetalTest::kUniformBytes, 0);
         Draw(f);
     },
     0, ValidationRule::Bounds, ""},
    {"ConstantBlockNotBound",
     [](MetalFixture& f)
     {
         // The reverse of the case with the unbound vertex buffer: the vertices are there and the
         // constants are not. One block is missing, so there is one error.
         Metal::SetRenderPipelineState(f.encoder, f.pipeline);
         Metal::SetVertexBuffer(f.encoder, f.vertexBuffer, 0, 1);
         Draw(f);
     },
     1, ValidationRule::Bounds, "reads its Uniforms block at buffer index 0, where no buffer is bound"},
    {"AttachmentLevelOutsideItsTexture",
     [](MetalFixture& f)
     {
         // The open encoder is closed before another is requested, so the attachment's level is
         // what gets reported. The target has a single level, which makes level 1 the first one
         // outside it.
         Metal::EndEncoding(f.encoder);
         Metal::Release(f.encoder);
         Metal::RenderPassDescriptor pass;
         Metal::ColorAttachment(&pass, 0)->texture.Reset(f.target);
         Metal::ColorAttachment(&pass, 0)->level = 1;
         f.encoder = Metal::NewRenderCommandEncoder(f.commandBuffer, &pass);
     },
     1, ValidationRule::Bounds, "colour attachment 0: level 1, slice 0, plane 0 are outside texture 'target'"},
    {"ResolveIntoATextureOfAnotherFormat",
     [](MetalFixture& f)
     {
         Metal::EndEncoding(f.encoder);
         Metal::Release(f.encoder);
         Metal::Texture* multisampled = f.NewTexture(Metal::PixelFormat::RGBA8Unorm, 4, 4, 1, 4);
         Metal::Texture* other = f.NewTexture(Metal::PixelFormat::BGRA8Unorm, 4, 4);
         // Just one of the two textures gets a label, so the expected message covers both the
         // quoted name and the "(unlabelled)" form. The sizes agree, leaving the format as the
         // difference.
         Metal::SetLabel(multisampled, "msaa");
         Metal::RenderPassDescriptor pass;
         Metal::ColorAttachment(&pass, 0)->texture.Reset(multisampled);
         Metal::ColorAttachment(&pass, 0)->resolveTexture.Reset(other);
         Metal::ColorAttachment(&pass, 0)->storeAction = Metal::StoreAction::MultisampleResolve;
         f.encoder = Metal::NewRenderCommandEncoder(f.commandBuffer, &pass);
         CommitAndWait(f);
         Metal::Release(multisampled);
         Metal::Release(other);
     },
     1, ValidationRule::Bounds, "texture 'msaa' cannot resolve into (unlabelled)"},
    {"RegionOutsideATexture",
     [](MetalFixture& f)
     {
         const unsigned char bytes[20] = {};
         // Column 3 plus a width of 2 ends at 5, one past the 4-pixel row. The 8 bytes per row
         // match the two RGBA8 pixels of the region.
         Metal::ReplaceRegion(f.target, Metal::MakeRegion(3, 0, 2, 1), 0, bytes, 8);
     },
     1, ValidationRule::Bounds, "outside the texture"},
    // Hazards.
    {"VerticesRewrittenBeforeCompletion",
     [](MetalFixture& f)
     {
         // Holding completions keeps the committed buffer pending, so the write below falls
         // between the commit and the completion, where a change to data the draw has read counts
         // as a hazard.
         Metal::HoldCompletions();
         f.BindScene();
         Draw(f);
         f.EndAndCommit();
         // Byte 59 is the last one inside the range 0..60, so this also tests the end of the
         // tracked range. Flipping a bit guarantees a change whatever the byte held.
         static_cast<unsigned char*>(Metal::GetContents(f.vertexBuffer))[59] ^= 1;
         Metal::ReleaseCompletions();
         Metal::WaitUntilCompleted(f.commandBuffer);
     },
     1, ValidationRule::Hazard, "the vertices it read (bytes 0..60 of buffer 'vertices') changed"},
    {"ConstantsRewrittenBeforeCompletion",
     [](MetalFixture& f)
     {
         Metal::HoldCompletions();
         f.BindScene();
         DrawIndexed(f);
         f.EndAndCommit();
         // Float 19 covers bytes 76 to 79, the end of the 80-byte block that the draw read.
         static_cast<float*>(Metal::GetContents(f.constants))[19] = 2.0f;
         Metal::ReleaseCompletions();
         Metal::WaitUntilCompleted(f.commandBuffer);
     },
     1, ValidationRule::Hazard, "the constants it read (bytes 0..80 of buffer 'constants') changed"},
    {"IndicesRewrittenBeforeCompletion",
     [](MetalFixture& f)
     {
         Metal::HoldCompletions();
         f.BindScene();
         DrawIndexed(f);
         f.EndAndCommit();
         // The new value 1 still names a vertex inside the buffer, so the change to the index
         // bytes is the fault to be reported and not a bounds error.
         static_cast<uint16_t*>(Metal::GetContents(f.indexBuffer))[0] = 1;
         Metal::ReleaseCompletions();
         Metal::WaitUntilCompleted(f.commandBuffer);
     },
     1, ValidationRule::Hazard, "the indices it read"},
    {"BytesRewrittenAfterCompletionOrOutsideTheRead",
     [](MetalFixture& f)
     {
         Metal::HoldCompletions();
         f.BindScene();
         Draw(f);
         f.EndAndCommit();
         // The next block of the constant buffer is not read by the draw.
         static_cast<float*>(Metal::GetContents(f.constants))[20] = 2.0f;
         Metal::ReleaseCompletions();
         Metal::WaitUntilCompleted(f.commandBuffer);
         // Float 0 does lie in the block that was read, but the buffer has completed by now, so
         // rewriting it is allowed. The write before the release hit float 20, bytes 80 to 83,
         // just past the block.
         static_cast<float*>(Metal::GetContents(f.constants))[0] = 2.0f;
     },
     0, ValidationRule::Hazard, ""},
};

class ValidationRuleTest : public MetalFixture, public ::testing::WithParamInterface<RuleCase>
{
};

// Runs one table row on a fresh scene. Errors of other rules are left out of the count, and are
// ruled out separately for rows that expect none.
TEST_P(ValidationRuleTest, FiresOnlyWhenBroken)
{
    const RuleCase& c = GetParam();
    Begin();
    c.act(*this);
    // Done after act so that nothing is still held when the next line waits for outstanding
    // buffers. Errors found at completion are then in the log before it is counted.
    Metal::ReleaseCompletions();
    Metal::WaitUntilAllCompleted();
    int matching = 0;
    for (const Metal::ValidationError& error : Metal::GetValidationErrors())
    {
        if (error.rule != c.rule)
            continue;
        if (++matching == 1)
        {
            EXPECT_NE(error.message.find(c.text), std::string::npos) << error.message;
        }
    }
    EXPECT_EQ(matching, c.errors) << ValidationText();
    // A row with 0 errors is a valid use of the API, so it must leave the whole log empty and not
    // just the part for its own rule.
    if (c.errors == 0)
    {
        EXPECT_EQ(Metal::GetValidationErrorCount(), 0u) << ValidationText();
    }
}

// The case names become test names, so they have to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, ValidationRuleTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Issues the same draw twice in one encoder, first with just the pipeline bound and then with the
// full scene, to show that a failed check marks the command and does not drop it.
TEST_F(MetalFixture, AnInvalidDrawIsStillRecordedAndMarked)
{
    Begin();
    Metal::SetRenderPipelineState(encoder, pipeline);
    Draw(*this);
    BindScene();
    Draw(*this);
    const Metal::CommandBufferRecord* record = Metal::GetRecord(commandBuffer);
    ASSERT_EQ(record->encoders.size(), 1u);
    const std::vector<Metal::RecordedCommand>& commands = record->encoders[0].commands;
    // One pipeline set, one draw, three commands from BindScene and the final draw make 6. The
    // draws are therefore at 1 and 5, and a change to what BindScene records shifts these numbers.
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[1].kind, Metal::CommandKind::DrawPrimitives);
    EXPECT_FALSE(commands[1].valid);
    EXPECT_TRUE(commands[5].valid);
    EXPECT_EQ(commands[5].object.Get(), pipeline);
    EXPECT_EQ(commands[5].count, 3u);
    // The two draws have the same arguments, so the difference comes from the state and data bound
    // at the time of the draw.
    EXPECT_NE(commands[5].checksum, commands[1].checksum);
    // Both come from BindScene, which binds the constants and the vertices; its third command is
    // the pipeline.
    EXPECT_EQ(Metal::CountCommands(record, Metal::CommandKind::SetVertexBuffer), 2);
}
} // namespace
