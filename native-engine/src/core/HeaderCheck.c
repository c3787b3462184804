/* Compiled as C so that every build proves the flat interface is plain C. */
#include "cv_engine.h"
#include "cv_fakes.h"

int cv_header_check_c(void);
int cv_header_check_c(void) { return CV_OK; }
