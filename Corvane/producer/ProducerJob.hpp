#pragma once

namespace Corvane {

// The kinds of job turn that a screen hands the Producer.
enum class ProducerJob { research, dig, script, rewrite, rehearsal, scene };

}  // namespace Corvane
