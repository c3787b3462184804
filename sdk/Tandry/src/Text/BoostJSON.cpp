// Boost.JSON is used header-only: its sources are compiled here, once for the library.
#include <boost/json/src.hpp>
