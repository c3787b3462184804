#pragma once

#include "ShaderGraphSteps.hpp"

#include <QOpenGLVertexArrayObject>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <memory>
#include <optional>
#include <vector>

class QOpenGLFramebufferObject;
class QOpenGLTexture;

namespace Corvane {

class ShaderGraphFill;

// The render-thread side of a multi-pass fill: one or two half-float textures per pass, which of
// a pair is current, the simulation steps of each frame and the final draw into the fill.
class ShaderGraphRenderer : public QQuickFramebufferObject::Renderer {
 public:
  ShaderGraphRenderer();
  ~ShaderGraphRenderer() override;

 protected:
  void synchronize(QQuickFramebufferObject* item) override;
  void render() override;

 private:
  bool makeTextures(const std::vector<QSize>& texels);
  // The frame's image as texture 0, made again only when the image changes; whether it did.
  bool takeImage();
  bool draw(const QString& fragment, const std::vector<QVector4D>& uniforms);
  void fail(const QString& error);

  QPointer<ShaderGraphFill> item_;
  std::optional<ShaderGraphFrame> frame_;
  ShaderGraphSteps steps_;
  std::vector<QSize> texels_;
  std::vector<std::vector<std::unique_ptr<QOpenGLFramebufferObject>>> textures_;
  std::vector<int> front_;
  std::unique_ptr<QOpenGLTexture> image_;
  qint64 imageKey_ = 0;
  QOpenGLVertexArrayObject triangle_;
  QString error_;
};

}  // namespace Corvane
