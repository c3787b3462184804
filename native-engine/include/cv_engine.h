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
#include "cv_files.h"
#include "cv_loudness.h"
#include "cv_limiter.h"
#include "cv_room.h"
#include "cv_regions.h"
#include "cv_align.h"
#include "cv_isolate.h"
#include "cv_studio.h"
#include "cv_media.h"

#endif
