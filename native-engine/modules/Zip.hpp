#pragma once

// libzip for its caller (the studio's reader of Word notes), loaded on the first call rather than
// as a program starts, which reads no note. Include this in place of libzip's header (it includes
// it) and call libzip's functions by their names, as ever: each name below reaches the function
// through the table the zip module answers.

#include "ZipFunctions.hpp"

#define zip_discard (*::cv::zip::functions().zip_discard)
#define zip_error_fini (*::cv::zip::functions().zip_error_fini)
#define zip_error_init (*::cv::zip::functions().zip_error_init)
#define zip_fclose (*::cv::zip::functions().zip_fclose)
#define zip_fopen (*::cv::zip::functions().zip_fopen)
#define zip_fread (*::cv::zip::functions().zip_fread)
#define zip_open_from_source (*::cv::zip::functions().zip_open_from_source)
#define zip_source_buffer_create (*::cv::zip::functions().zip_source_buffer_create)
#define zip_source_free (*::cv::zip::functions().zip_source_free)
#define zip_stat (*::cv::zip::functions().zip_stat)
#define zip_stat_init (*::cv::zip::functions().zip_stat_init)
