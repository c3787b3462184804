/*
 * Loads baked shaders from the resources, links them into OpenGL programs and caches each vertex
 * and fragment pair. A first request compiles and looks up the uniform locations through the
 * shader's reflection data; later ones return the cached entry. Failures are not cached, so the
 * next request tries again.
 */
#include "ShaderGraphGPU.hpp"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QtGui/private/qshader_p.h>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

struct Source {
  QByteArray code;
  QShaderDescription description;
};

std::expected<Source, QString> load(const QString& name, const QString& stage) {
  QFile file(u":/Corvane/Design/shaders/"_s + name + u"."_s + stage + u".qsb"_s);
  if (!file.open(QIODevice::ReadOnly)) return std::unexpected(u"no shader function "_s + name);
  const QShader shader = QShader::fromSerialized(file.readAll());
  // Asks for the GLSL 150 variant exactly; a shader baked without it counts as having no OpenGL
  // form.
  const QShaderCode code = shader.shader(QShaderKey(QShader::GlslShader, QShaderVersion(150)));
  if (code.shader().isEmpty()) return std::unexpected(u"no OpenGL form of "_s + name);
  return Source{code.shader(), shader.description()};
}

}  // namespace

ShaderGraphGPU& ShaderGraphGPU::shared() {
  static ShaderGraphGPU gpu;
  return gpu;
}

std::expected<ShaderGraphGPU::Program, QString> ShaderGraphGPU::program(const QString& vertex,
                                                                        const QString& fragment) {
  const QString key = vertex + u" "_s + fragment;
  if (const auto found = programs_.constFind(key); found != programs_.constEnd()) return *found;
  if (!QOpenGLContext::currentContext()) return std::unexpected(u"no OpenGL context"_s);
  const auto vs = load(vertex, u"vert"_s);
  const auto fs = load(fragment, u"frag"_s);
  if (!vs || !fs) return std::unexpected(u"missing "_s + vertex + u" or "_s + fragment);
  auto program = std::make_unique<QOpenGLShaderProgram>();
  if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, vs->code) ||
      !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fs->code) || !program->link())
    return std::unexpected(program->log().trimmed());
  Program made;
  made.program = program.get();
  // The slot array is found as block struct name, dot, first member: a struct "buf" with first
  // member "v" is looked up as "buf.v". If several blocks have members, the last one decides.
  for (const auto& block : fs->description.uniformBlocks())
    if (!block.members.isEmpty())
      made.slotArray = program->uniformLocation(block.structName + u"."_s + block.members.first().name);
  for (const auto& sampler : fs->description.combinedImageSamplers())
    made.samplerAt.insert(sampler.binding, program->uniformLocation(sampler.name));
  // The cached entry holds a raw pointer, so owned_ must keep the program alive; moving the
  // unique_ptr does not move the program itself.
  owned_.push_back(std::move(program));
  programs_.insert(key, made);
  return made;
}

}  // namespace Corvane
