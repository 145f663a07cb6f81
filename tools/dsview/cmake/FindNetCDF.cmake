# libnetcdf's C library and its in-memory header, for dsview's netCDF export.
# Defines NetCDF_FOUND and the imported target NetCDF::NetCDF. A module of
# its own (not the library's netCDFConfig.cmake, which wants HDF5's CMake
# files as well) so that CMAKE_DISABLE_FIND_PACKAGE_NetCDF hides it.
find_path(NetCDF_INCLUDE_DIR NAMES netcdf.h netcdf_mem.h)
find_library(NetCDF_LIBRARY NAMES netcdf)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(NetCDF REQUIRED_VARS NetCDF_LIBRARY NetCDF_INCLUDE_DIR)
if(NetCDF_FOUND AND NOT TARGET NetCDF::NetCDF)
  add_library(NetCDF::NetCDF UNKNOWN IMPORTED)
  set_target_properties(NetCDF::NetCDF PROPERTIES IMPORTED_LOCATION "${NetCDF_LIBRARY}"
                                                  INTERFACE_INCLUDE_DIRECTORIES "${NetCDF_INCLUDE_DIR}")
endif()
mark_as_advanced(NetCDF_INCLUDE_DIR NetCDF_LIBRARY)
