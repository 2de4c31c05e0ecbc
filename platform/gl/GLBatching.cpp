// Batching: the draws that share state go out as one draw call, with their uniforms and
// samplers, vertex layout and indices.
#include "platform/gl/GLRendererImpl.h"

namespace platform {

// Turns the pending batch into GL calls. flush hashes it, opens a PixelWrite around it, and then
// drops it, hands it to compositeBatch or draws it at once. drawBatch settles the program, sets
// blending and texture, uploads uniforms, streams vertices and indices and issues the call. Values
// for uniforms and samplers come from shared lookups in which a quad batch's own data goes before
// the shader's, so the merge test and the upload see the same thing. glProg, glBlend, glBlendOff
// and glLayout mirror GL state: code that changes that state directly must bring the mirror along.
const double* GLRenderer::Impl::uniformValues(Shader* s, const QuadBatch* q, int slot, int& count) {
    count = 0;
    if (q) {
        // With a quad batch the shader's parameters are not consulted at all: a slot past the
        // offsets, or one with a negative offset, gives null and count 0, which callers read as
        // zeros.
        const int off = slot < static_cast<int>(q->uniformOffsets.size())
                            ? q->uniformOffsets[static_cast<std::size_t>(slot)]
                            : -1;
        if (off < 0) return nullptr;
        // The count runs to the end of the array, not of this uniform: 10 values with offset 4
        // give 6 even for a two-float uniform. Callers must limit it by the declared size.
        count = static_cast<int>(q->uniformValues.size()) - off;
        return q->uniformValues.data() + off;
    }
    if (!s) return nullptr;
    int at = 0;
    for (auto& prm : s->parameters()) {
        // Slots number only plain uniforms. For the parameters attribute, A, builtin, B, slot 0 is
        // A and slot 1 is B.
        if (prm->attribute || prm->builtin) continue;
        if (at++ != slot) continue;
        if (!prm->value) return nullptr;
        count = static_cast<int>(prm->value->size());
        return prm->value->data();
    }
    return nullptr;
}

// Unlike uniformValues, a quad batch that has no entry for this input falls back to the shader's
// own. Null means there is no such input, but the pointer found may itself be empty, so callers
// test both.
const std::shared_ptr<BitmapData>* GLRenderer::Impl::samplerBitmap(Shader* s, const QuadBatch* q, int input) {
    if (q && input < static_cast<int>(q->samplerInputs.size()))
        return &q->samplerInputs[static_cast<std::size_t>(input)];
    if (s && input < static_cast<int>(s->inputs().size())) return &s->inputs()[static_cast<std::size_t>(input)]->input;
    return nullptr;
}

const ShaderInput* GLRenderer::Impl::inputOf(Shader* s, int input) {
    return s && input < static_cast<int>(s->inputs().size()) ? s->inputs()[static_cast<std::size_t>(input)].get()
                                                             : nullptr;
}

// Tells whether s and q would upload the same values as the pending batch's shader and
// uniformSource, in which case both can share one draw call.
bool GLRenderer::Impl::sameParameters(const Program& p, Shader* s, const QuadBatch* q) const {
    for (const auto& u : p.uniforms) {
        if (u.loc < 0) continue;
        const int count = std::min(shaderParameterSize(u.type) * u.length, 64);
        int na = 0, nb = 0;
        const double* a = uniformValues(s, q, u.slot, na);
        const double* b = uniformValues(shader, uniformSource, u.slot, nb);
        for (int i = 0; i < count; ++i) {
            const double va = a && i < na ? a[i] : 0.0, vb = b && i < nb ? b[i] : 0.0;
            // The upload converts to float or to int depending on the type, so both conversions
            // must agree: 0.25 and 0.75 are both 0 as int, while 16777216 and 16777217 are one
            // value as float.
            if (static_cast<float>(va) != static_cast<float>(vb) ||
                static_cast<int>(va) != static_cast<int>(vb))
                return false;
        }
    }
    for (const auto& sm : p.samplers) {
        // This unit holds the batch's own texture, which is bound from tex and not from a shader
        // input.
        if (sm.unit == p.bitmapUnit) continue;
        const auto* ba = samplerBitmap(s, q, sm.input);
        const auto* bb = samplerBitmap(shader, uniformSource, sm.input);
        // Bitmaps compare by identity, not by content; a missing input and an empty one count as
        // equal.
        if ((ba ? ba->get() : nullptr) != (bb ? bb->get() : nullptr)) return false;
        const ShaderInput* ia = inputOf(s, sm.input);
        const ShaderInput* ib = inputOf(shader, sm.input);
        if ((ia ? ia->filter : TextureFilter::NEAREST) != (ib ? ib->filter : TextureFilter::NEAREST) ||
            (ia ? ia->wrap : TextureWrap::CLAMP) != (ib ? ib->wrap : TextureWrap::CLAMP))
            return false;
    }
    return true;
}

// Switches the batch from the shared quad indices to a list of its own. The vertices counted so
// far must all be quads, and the mesh's must not be counted yet, or they would be indexed as quads
// too: 8 vertices write out the quads starting at 0 and 4.
void GLRenderer::Impl::beginMeshIndices() {
    if (meshInBatch) return;
    indices.clear();
    for (int b = 0; b < vertexCount; b += 4) pushQuadIndices(indices, static_cast<uint32_t>(b));
    meshInBatch = true;
}

void GLRenderer::Impl::bindQuadIndices(int quads) {
    // Bound before the early return, because the draw needs this binding even when the buffer is
    // already large enough.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);
    if (quads <= quadEboQuads) return;
    // Quad indices never depend on the batch, so the buffer only grows. With 1024 quads held, a
    // request for 1500 makes room for 2048, that is 12288 indices.
    int n = std::max(quadEboQuads * 2, std::max(quads, 1024));
    std::vector<uint32_t> all;
    all.reserve(static_cast<std::size_t>(n) * 6);
    for (int i = 0; i < n; ++i) pushQuadIndices(all, static_cast<uint32_t>(i) * 4);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(uint32_t)), all.data(),
                 GL_STATIC_DRAW);
    quadEboQuads = n;
}

void GLRenderer::Impl::stream(GLenum target, GLuint buffer, std::size_t& capacity, const void* data,
                              std::size_t bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        // Each buffer has its own capacity, kept by the caller. At 65536 bytes held, 70000 grow it
        // to 131072; smaller uploads rewrite the start of the existing storage.
        capacity = std::max(bytes, std::max<std::size_t>(capacity * 2, 1 << 16));
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// p must already be the program in use, as glUniform calls act on the current one.
void GLRenderer::Impl::uploadUniforms(Program& p) {
    float m[16];
    stageMatrix(m);
    if (p.uMatrix >= 0) glUniformMatrix4fv(p.uMatrix, 1, GL_FALSE, m);
    if (p.uHasCT >= 0) glUniform1i(p.uHasCT, hasCT ? 1 : 0);
    if (p.uTexSize >= 0) glUniform2f(p.uTexSize, static_cast<float>(texW), static_cast<float>(texH));
    if (p.uBatchAlpha >= 0) glUniform1f(p.uBatchAlpha, batchAlpha);
    // Without a shader its uniforms and samplers are left alone, and the program keeps the values
    // last given.
    if (!shader) return;
    float buf[64];
    int ibuf[64];
    for (auto& u : p.uniforms) {
        if (u.loc < 0) continue;
        const int count = shaderParameterSize(u.type) * u.length;
        const int n = std::min(count, 64);
        int avail = 0;
        const double* src = uniformValues(shader, uniformSource, u.slot, avail);
        // Both forms are filled and the type picks one below. Values the source lacks go up as
        // zero, as sameParameters assumes.
        for (int i = 0; i < n; ++i) {
            const double v = src && i < avail ? src[i] : 0.0;
            buf[i] = static_cast<float>(v);
            ibuf[i] = static_cast<int>(v);
        }
        const GLsizei len = u.length;
        switch (u.type) {
        case ShaderParameterType::FLOAT: glUniform1fv(u.loc, len, buf); break;
        case ShaderParameterType::FLOAT2: glUniform2fv(u.loc, len, buf); break;
        case ShaderParameterType::FLOAT3: glUniform3fv(u.loc, len, buf); break;
        case ShaderParameterType::FLOAT4: glUniform4fv(u.loc, len, buf); break;
        case ShaderParameterType::BOOL: case ShaderParameterType::INT: glUniform1iv(u.loc, len, ibuf); break;
        case ShaderParameterType::BOOL2: case ShaderParameterType::INT2: glUniform2iv(u.loc, len, ibuf); break;
        case ShaderParameterType::BOOL3: case ShaderParameterType::INT3: glUniform3iv(u.loc, len, ibuf); break;
        case ShaderParameterType::BOOL4: case ShaderParameterType::INT4: glUniform4iv(u.loc, len, ibuf); break;
        case ShaderParameterType::MATRIX2X2: glUniformMatrix2fv(u.loc, len, GL_FALSE, buf); break;
        case ShaderParameterType::MATRIX3X3: glUniformMatrix3fv(u.loc, len, GL_FALSE, buf); break;
        case ShaderParameterType::MATRIX4X4: glUniformMatrix4fv(u.loc, len, GL_FALSE, buf); break;
        }
    }
    // Samplers other than the batch texture.
    for (auto& sm : p.samplers) {
        if (sm.unit == p.bitmapUnit) continue;
        const ShaderInput* in = inputOf(shader, sm.input);
        const TextureFilter filter = in ? in->filter : TextureFilter::NEAREST;
        const TextureWrap wrap = in ? in->wrap : TextureWrap::CLAMP;
        const auto* from = samplerBitmap(shader, uniformSource, sm.input);
        BitmapData* bd = from ? from->get() : nullptr;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(sm.unit));
        if (bd && bd->valid()) {
            TextureEntry* e = textureFor(*bd);
            glBindTexture(GL_TEXTURE_2D, e->id);
            samplerState(e->id, e, filter == TextureFilter::LINEAR || filter == TextureFilter::MIPLINEAR,
                         wrap == TextureWrap::REPEAT);
        } else {
            // A missing or invalid bitmap gets the white texture, so the unit does not go on
            // sampling what an earlier batch left there.
            glBindTexture(GL_TEXTURE_2D, white);
        }
        glActiveTexture(GL_TEXTURE0);
    }
}

// Offsets and stride are in floats: offset 5 is byte 20. GL records the array buffer bound at this
// moment, so the vertex buffer must be bound first. A negative loc is an attribute the program
// does not have.
void GLRenderer::Impl::attrib(GLint loc, int size, int offsetFloats, int stride) {
    if (loc < 0) return;
    glEnableVertexAttribArray(static_cast<GLuint>(loc));
    glVertexAttribPointer(static_cast<GLuint>(loc), size, GL_FLOAT, GL_FALSE, stride * 4,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offsetFloats) * 4));
}

void GLRenderer::Impl::flush() {
    if (vertexCount == 0 || !prog) {
        discardBatch();
        return;
    }
    double pixels = 0;
    const uint64_t h = reuse.enabled ? batchHash(pixels) : 0;
    // Has to outlive the draw: its destructor closes the operation and may end the capture of the
    // kept picture. It tests false when the pixels are already in that picture or the frame will
    // be drawn again, so the batch can go. Hash 0 marks the operation as unique.
    const PixelWrite write(*this, h, pixels);
    if (!write) discardBatch();
    else if (needsCompositing(blend)) compositeBatch();
    else drawBatch(blend);
}

void GLRenderer::Impl::drawBatch(BlendMode m) {
    // Without a colour transform the default shader's plain twin does the same work for less.
    if (!hasCT && shader == defaultShader.get())
        if (Program* plain = programFor(*plainShader)) prog = plain;
    // Taken before prog can become the copying twin, because the blending test below still needs
    // to know that the batch is flat.
    const bool flatBatch = prog == flatProgramSeen;
    // The flat program at full alpha on the scanline path: its copying twin draws the same.
    if (flatBatch && batchAlpha == 1.0f && raster.copiesAtFullAlpha())
        if (Program* copy = programFor(*copyShader, 2)) {
            // The vertices were already written in the flat layout, so the twin has to read them
            // with that stride.
            copy->stride = kFlatFloats;
            prog = copy;
        }
    Program& p = *prog;
    if (glProg != &p) {
        glUseProgram(p.id);
        glProg = &p;
    }
    // Opaque texels at full alpha replace what is under them: blending would read the
    // target for nothing (a full-screen stage layer reads the whole frame).
    const bool replaces = m == BlendMode::NORMAL && flatBatch && batchAlpha == 1.0f &&
                          (batchSolid || (texEntry && texEntry->opaque && texEntry->id == tex));
    if (replaces != glBlendOff) {
        if (replaces) glDisable(GL_BLEND);
        else glEnable(GL_BLEND);
        glBlendOff = replaces;
    }
    if (glBlend != static_cast<int>(m)) {
        blendFor(m);
        glBlend = static_cast<int>(m);
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p.bitmapUnit));
    if (texPage >= 0) {
        glBindTexture(GL_TEXTURE_2D_ARRAY, tex);
        // Filtering belongs to the texture object, so the last setting is remembered per page and
        // GL is called only on a change.
        int& f = packPageFilter[static_cast<std::size_t>(texPage)];
        if (f != (smooth ? 1 : 0)) {
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
            f = smooth ? 1 : 0;
        }
    } else {
        glBindTexture(GL_TEXTURE_2D, tex);
        samplerState(tex, texEntry, smooth, repeat);
    }
    glActiveTexture(GL_TEXTURE0);
    uploadUniforms(p);
    // Borrowed vertices go up straight from their owner's memory, which must stay valid until this
    // point.
    if (borrowed) stream(GL_ARRAY_BUFFER, vbo, vboBytes, borrowed, borrowedFloats * sizeof(float));
    else stream(GL_ARRAY_BUFFER, vbo, vboBytes, verts.data(), verts.size() * sizeof(float));
    GLsizei indexCount = 0;
    if (meshInBatch) {
        stream(GL_ELEMENT_ARRAY_BUFFER, ebo, eboBytes, indices.data(), indices.size() * sizeof(uint32_t));
        indexCount = static_cast<GLsizei>(indices.size());
    } else {
        // 12 vertices are 3 quads and 18 indices.
        bindQuadIndices(vertexCount / 4);
        indexCount = static_cast<GLsizei>(vertexCount / 4 * 6);
    }
    // The layout is the vertex array's state and every batch streams through one buffer at
    // offset 0, so it changes only with the program.
    if (glLayout != p.serial) {
        // Cleared first, so no array of the previous program stays enabled under a location this
        // one does not set.
        for (GLuint i = 0; i < 16; ++i) glDisableVertexAttribArray(i);
        attrib(p.aPos, 2, 0, p.stride);
        attrib(p.aUV, 2, 2, p.stride);
        attrib(p.aAlpha, 1, 4, p.stride);
        attrib(p.aMul, 4, 5, p.stride);
        attrib(p.aOff, 4, 9, p.stride);
        for (auto& a : p.custom) attrib(a.loc, a.size, a.offset, p.stride);
        glLayout = p.serial;
    }
    // openfl_Position is a vec4: z = 0, w = 1 come from the attribute defaults.
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    discardBatch();
}

} // namespace platform
