/*
 * Runs a graph's passes into half-float textures and then draws the final fragment into the item's
 * framebuffer. synchronize() takes a frame from the item, and render() works from that copy: it
 * remakes textures whose sizes changed, uploads a new image, gets the step times from steps_ and
 * runs the passes for each. front_ names the texture holding each pass's latest output, which is
 * what draw() binds for sampling. A failed draw leaves its message in error_ for the next
 * synchronize().
 */
#include "ShaderGraphRenderer.hpp"

#include "ShaderGraphFill.hpp"
#include "ShaderGraphGPU.hpp"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPixelTransferOptions>
#include <QOpenGLTexture>
#include <QOpenGLShaderProgram>
#include <QQuickOpenGLUtils>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

constexpr GLenum halfFloat = 0x881A;  // GL_RGBA16F

}  // namespace

ShaderGraphRenderer::ShaderGraphRenderer() = default;
ShaderGraphRenderer::~ShaderGraphRenderer() = default;

// Qt Quick blocks the GUI thread during this call, so the item can be read here. The error passed
// on comes from the previous render(). For a refused graph nothing is passed on, which leaves the
// item's own refusal message in place.
void ShaderGraphRenderer::synchronize(QQuickFramebufferObject* item) {
  item_ = static_cast<ShaderGraphFill*>(item);
  frame_ = item_->frame();
  if (frame_) item_->reportError(error_);
}

bool ShaderGraphRenderer::makeTextures(const std::vector<QSize>& texels) {
  texels_ = texels;
  textures_.clear();
  front_.assign(texels.size(), 0);
  QOpenGLFramebufferObjectFormat format;
  format.setInternalTextureFormat(halfFloat);
  format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
  bool all = true;
  for (std::size_t j = 0; j < texels.size(); ++j) {
    std::vector<std::unique_ptr<QOpenGLFramebufferObject>> pair;
    // A state pass gets two textures, so it can read its last output while writing the next. One
    // that cannot be created is left out, and a pass left with none makes render() stop early.
    for (int n = 0; n < (frame_->graph.passes[j].state ? 2 : 1); ++n) {
      auto fbo = std::make_unique<QOpenGLFramebufferObject>(texels[j], format);
      if (fbo->isValid()) pair.push_back(std::move(fbo));
    }
    all = all && !pair.empty();
    textures_.push_back(std::move(pair));
  }
  // The new textures hold nothing of the earlier steps, so the simulation has to begin again.
  steps_.restart();
  return all;
}

bool ShaderGraphRenderer::takeImage() {
  const QImage& picture = frame_->picture;
  const qint64 key = picture.isNull() ? 0 : picture.cacheKey();
  // The cache key identifies the picture's contents, so an unchanged picture is not uploaded
  // again. It is stored before the upload, so a picture that fails is not retried every frame.
  if (key == imageKey_) return false;
  imageKey_ = key;
  image_.reset();
  if (picture.isNull()) return true;
  // Rows as they are: the first row lies at texture coordinate 0.
  auto texture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
  texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
  texture->setSize(picture.width(), picture.height());
  texture->setMipLevels(1);
  texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
  if (!texture->isStorageAllocated()) return true;
  QOpenGLPixelTransferOptions rows;
  // Row length counts pixels of four bytes, so a stride of 400 bytes gives 100.
  rows.setRowLength(int(picture.bytesPerLine() / 4));
  rows.setAlignment(4);
  texture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, picture.constBits(), &rows);
  texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
  texture->setWrapMode(QOpenGLTexture::ClampToEdge);
  image_ = std::move(texture);
  return true;
}

void ShaderGraphRenderer::fail(const QString& error) { error_ = error; }

bool ShaderGraphRenderer::draw(const QString& fragment, const std::vector<QVector4D>& uniforms) {
  auto* gl = QOpenGLContext::currentContext()->extraFunctions();
  const auto program = ShaderGraphGPU::shared().program(frame_->graph.vertex, fragment);
  if (!program) {
    fail(program.error());
    return false;
  }
  program->program->bind();
  if (program->slotArray >= 0)
    gl->glUniform4fv(program->slotArray, GLsizei(uniforms.size()), reinterpret_cast<const GLfloat*>(uniforms.data()));
  for (auto it = program->samplerAt.cbegin(); it != program->samplerAt.cend(); ++it) {
    const int index = it.key();
    gl->glActiveTexture(GLenum(GL_TEXTURE0 + index));
    GLuint texture = 0;
    // Sampler 0 is the image and sampler 1 is pass 0. For index 0 the subtraction wraps around,
    // which is why the branch using it also requires index >= 1.
    const std::size_t pass = std::size_t(index - 1);
    if (index == 0 && image_)
      texture = image_->textureId();
    else if (index >= 1 && pass < textures_.size() && !textures_[pass].empty())
      texture = textures_[pass][std::size_t(front_[pass]) % textures_[pass].size()]->texture();
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    if (texture && index >= 1) {
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    program->program->setUniformValue(it.value(), index);
  }
  // Three vertices without any vertex buffer; the vertex function has to derive its positions
  // itself. A vertex array must still be bound, which render() does with triangle_.
  gl->glDrawArrays(GL_TRIANGLES, 0, 3);
  return true;
}

void ShaderGraphRenderer::render() {
  QOpenGLFramebufferObject* target = framebufferObject();
  if (!frame_ || !target || frame_->pixels.width() < 1 || frame_->pixels.height() < 1) return;
  auto* gl = QOpenGLContext::currentContext()->extraFunctions();
  error_.clear();
  if (!triangle_.isCreated()) triangle_.create();
  const auto texels = frame_->graph.texels(frame_->size.width(), frame_->size.height(), frame_->px);
  bool cleared = false;
  if (texels != texels_ || textures_.empty()) {
    makeTextures(texels);
    cleared = true;
  }
  for (const auto& pair : textures_)
    if (pair.empty()) return;
  // A new image is new input: a still frame is drawn again, a running one starts again.
  if (takeImage()) cleared = true;
  if (!image_) frame_->image = QSize();  // an image that could not become a texture is none
  const auto times = steps_.plan(*frame_, cleared);
  const auto uniforms = ShaderGraphSteps::uniforms(*frame_, texels_);
  QOpenGLVertexArrayObject::Binder bound(&triangle_);
  // Qt Quick's own drawing may have left any of these set, and each could mask or alter the
  // passes.
  gl->glDisable(GL_BLEND);
  gl->glDisable(GL_DEPTH_TEST);
  gl->glDisable(GL_SCISSOR_TEST);
  gl->glDisable(GL_STENCIL_TEST);
  gl->glDisable(GL_CULL_FACE);
  gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl->glClearColor(0, 0, 0, 0);
  if (cleared)
    for (auto& pair : textures_)
      for (auto& fbo : pair) {
        fbo->bind();
        gl->glClear(GL_COLOR_BUFFER_BIT);
      }
  const auto& passes = frame_->graph.passes;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const bool last = i + 1 == times.size();
    for (std::size_t j = 0; j < passes.size(); ++j) {
      // With three times, an everyStep pass runs three times and the others once, at the last.
      if (!last && !passes[j].everyStep) continue;
      auto& pair = textures_[j];
      // A state pass writes to the texture that is not in front: front 0 writes 1, and the next
      // run writes 0. Sampling the target itself would be undefined in OpenGL.
      const int into = passes[j].state && pair.size() == 2 ? 1 - front_[j] : 0;
      pair[std::size_t(into)]->bind();
      gl->glViewport(0, 0, texels_[j].width(), texels_[j].height());
      gl->glClear(GL_COLOR_BUFFER_BIT);
      // Each pass changes a copy, so its own slots do not leak into the next pass or the final
      // draw.
      auto passSlots = uniforms;
      ShaderGraphSteps::forPass(passSlots, *frame_, j, texels_[j], times[i]);
      if (!draw(passes[j].function, passSlots)) {
        // The scene graph shares this context, so its state is restored on the early exit as well.
        QQuickOpenGLUtils::resetOpenGLState();
        return;
      }
      // Switched only after the draw, since draw() binds the previous output through front_. Later
      // passes in the same step then see the new one.
      front_[j] = into;
    }
  }
  // The passes bound their own framebuffers, so the item's has to be bound again. With no planned
  // times the loop is skipped and this draw uses the kept textures.
  target->bind();
  gl->glViewport(0, 0, target->width(), target->height());
  gl->glClear(GL_COLOR_BUFFER_BIT);
  draw(frame_->graph.fragment, uniforms);
  QQuickOpenGLUtils::resetOpenGLState();
}

}  // namespace Corvane
