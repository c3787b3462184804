#pragma once

#include <QHash>
#include <QString>
#include <expected>
#include <memory>

class QOpenGLShaderProgram;

namespace Corvane {

// The process's shader programs for multi-pass graphs on OpenGL, built from the baked shaders in
// the program's resources (":/Corvane/Design/shaders/<name>.vert.qsb" and ".frag.qsb") and kept
// for the life of the process. Used on the render thread with a current context only.
class ShaderGraphGPU {
 public:
  struct Program {
    QOpenGLShaderProgram* program = nullptr;
    int slotArray = -1;         // location of the uniform slot array
    QHash<int, int> samplerAt;  // texture index → sampler location
  };

  static ShaderGraphGPU& shared();
  // The program of a vertex and a fragment function, or why there is none.
  std::expected<Program, QString> program(const QString& vertex, const QString& fragment);

 private:
  QHash<QString, Program> programs_;
  std::vector<std::unique_ptr<QOpenGLShaderProgram>> owned_;
};

}  // namespace Corvane
