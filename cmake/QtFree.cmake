# The engine, the codecs and the imager core must never see Qt: a target marked
# Qt-free fails the configure step when anything it links is a Qt target, and so
# a stray #include <Q...> fails to compile (no Qt include path is visible to it).
function(pixmerge_require_qt_free target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs)
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^Qt[0-9]*::")
        message(FATAL_ERROR "${target} must not link Qt, but links ${lib}")
      endif()
    endforeach()
  endif()
endfunction()
