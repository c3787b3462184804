/* Corvane audio engine: the whole flat interface. Each area has its own header. */
#ifndef CV_ENGINE_H
#define CV_ENGINE_H

#include "cv_core.h"
#include "cv_caf.h"
#include "cv_peaks.h"
#include "cv_sources.h"
#include "cv_render.h"
#include "cv_output.h"
#include "cv_capture.h"

#endif
