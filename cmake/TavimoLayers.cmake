# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of the source tree, checked on the link graph when the build is
# configured: a library of a lower layer that links one of a higher layer
# (directly or through another library) stops the configuration with the
# path that reaches up.
#
#   tavimo_check_layer(<target> MAY_LINK <targets...>)
#
# Every library reachable from <target> must be one of <targets...>; anything
# else, of our own or from outside (Qt, librt, ...), is an error. The number
# core and the conversion core are checked this way so that they never link a
# library that calls the operating system.

# Resolves an alias and the LINK_ONLY wrapper CMake puts around a static
# library's private links.
function(tavimo_layers_resolve item out)
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
  if(TARGET ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
  endif()
  set(${out} ${item} PARENT_SCOPE)
endfunction()

function(tavimo_check_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "MAY_LINK")
  set(allowed)
  foreach(item IN LISTS arg_MAY_LINK)
    tavimo_layers_resolve(${item} resolved)
    list(APPEND allowed ${resolved})
  endforeach()

  # Breadth first from the target; `via_<name>` remembers who linked whom, for
  # the message.
  set(queue ${target})
  set(seen ${target})
  while(queue)
    list(POP_FRONT queue current)
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(values ${current} ${property})
      if(values)
        list(APPEND links ${values})
      endif()
    endforeach()
    foreach(link IN LISTS links)
      tavimo_layers_resolve("${link}" resolved)
      if(resolved IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${resolved})
      set(via_${resolved} ${current})
      if(NOT resolved IN_LIST allowed)
        set(path ${resolved})
        set(step ${current})
        while(NOT step STREQUAL target)
          list(PREPEND path ${step})
          set(step ${via_${step}})
        endwhile()
        list(PREPEND path ${target})
        list(JOIN path " -> " shown)
        message(FATAL_ERROR
          "${target} reaches above its layer: ${shown}\n"
          "It may link only: ${arg_MAY_LINK}")
      endif()
      if(TARGET ${resolved})
        list(APPEND queue ${resolved})
      endif()
    endforeach()
  endwhile()
endfunction()
