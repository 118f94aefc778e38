# A page's web files (.html, .css, .js) as C++ constants, written at build time into a header
# that only the page's own source includes; the libraries below the window have no Qt, so no Qt
# resources. A script may import a module of its folder (`import { a } from "./b.js";`): the line
# is replaced by the module, since a page and its policy allow no request for a script. The
# policy's sources name each script by the hash ('sha256-…') of the exact text that stands
# between <script> and </script>.
#
# In a CMakeLists:  quindle_web_files(TARGET t HEADER upload/page/UploadWeb.h NAMESPACE quindle::web::upload
#                                     FILES content=page/upload.html script=page/upload.js)
# declares quindle::web::upload::content and ::script, a namespace of their own for each page,
# since the constants are inline and one name would be one object in the whole program.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
endif()
set(QUINDLE_WEB_FILES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# A script with the modules it imports in place of their import lines.
function(quindle_web_assemble path out)
  file(READ ${path} text)
  get_filename_component(folder ${path} DIRECTORY)
  # One at a time: the lines end in ';', which a list would cut at.
  while(TRUE)
    string(REGEX MATCH "import {[^}]*} from \"\\./[^\"]+\";\n" line "${text}")
    if("${line}" STREQUAL "")
      break()
    endif()
    string(REGEX REPLACE ".*\"\\./([^\"]+)\".*" "\\1" module "${line}")
    file(READ ${folder}/${module} body)
    string(REPLACE "${line}" "${body}" text "${text}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The base64 of a digest given in hexadecimal, as a policy's hash source writes it.
function(quindle_hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(result "")
  set(at 0)
  while(at LESS length)
    math(EXPR left "${length} - ${at}")
    if(left GREATER_EQUAL 6)
      set(bytes 3)
    else()
      math(EXPR bytes "${left} / 2")
    endif()
    math(EXPR digits "${bytes} * 2")
    string(SUBSTRING "${hex}" ${at} ${digits} group)
    math(EXPR pad "(3 - ${bytes}) * 8")
    math(EXPR value "(0x${group}) << ${pad}" OUTPUT_FORMAT DECIMAL)
    foreach(shift 18 12 6 0)
      math(EXPR index "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 letter)
      string(APPEND result "${letter}")
    endforeach()
    if(bytes EQUAL 2)
      string(REGEX REPLACE ".$" "=" result "${result}")
    elseif(bytes EQUAL 1)
      string(REGEX REPLACE "..$" "==" result "${result}")
    endif()
    math(EXPR at "${at} + ${digits}")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# 'sha256-…' of a script as it is served.
function(quindle_web_script_hash path out)
  quindle_web_assemble(${path} text)
  string(SHA256 hex "${text}")
  quindle_hex_to_base64(${hex} base64)
  set(${out} "sha256-${base64}" PARENT_SCOPE)
endfunction()

# A constant as raw string literals in pieces of a few kilobytes, cut at line ends so that no
# piece splits a character; a text holding the delimiter stops the build rather than the page.
function(quindle_web_literal name text out)
  set(delimiter "web")
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${name} holds )${delimiter}\", which would end its literal")
  endif()
  set(code "inline constexpr std::string_view ${name} =")
  string(LENGTH "${text}" length)
  if(length EQUAL 0)
    string(APPEND code " \"\"")
  endif()
  while(length GREATER 0)
    set(piece "${text}")
    if(length GREATER 4096)
      string(SUBSTRING "${text}" 0 4096 piece)
      string(FIND "${piece}" "\n" cut REVERSE)
      if(cut GREATER -1)
        math(EXPR cut "${cut} + 1")
        string(SUBSTRING "${text}" 0 ${cut} piece)
      endif()
    endif()
    string(LENGTH "${piece}" taken)
    string(SUBSTRING "${text}" ${taken} -1 text)
    string(APPEND code "\n    R\"${delimiter}(${piece})${delimiter}\"")
    math(EXPR length "${length} - ${taken}")
  endwhile()
  set(${out} "${code};\n" PARENT_SCOPE)
endfunction()

function(quindle_web_files)
  cmake_parse_arguments(PARSE_ARGV 0 web "" "TARGET;HEADER;NAMESPACE" "FILES")
  set(names "")
  set(paths "")
  foreach(entry IN LISTS web_FILES)
    string(REGEX REPLACE "=.*" "" name "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    get_filename_component(path ${path} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND names ${name})
    list(APPEND paths ${path})
  endforeach()
  # Every .js of the folders counts, for the modules a script imports.
  set(depends ${paths})
  foreach(path IN LISTS paths)
    get_filename_component(folder ${path} DIRECTORY)
    file(GLOB modules CONFIGURE_DEPENDS ${folder}/*.js)
    list(APPEND depends ${modules})
  endforeach()
  list(REMOVE_DUPLICATES depends)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/web)
  set(header ${root}/${web_HEADER})
  string(REPLACE ";" "|" names_arg "${names}")
  string(REPLACE ";" "|" paths_arg "${paths}")
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DHEADER=${header} -DNAMESPACE=${web_NAMESPACE} "-DNAMES=${names_arg}"
            "-DFILES=${paths_arg}" -P
            ${QUINDLE_WEB_FILES_SCRIPT}
    DEPENDS ${depends} ${QUINDLE_WEB_FILES_SCRIPT}
    COMMENT "Writing ${web_HEADER} from the page's web files"
    VERBATIM)
  target_sources(${web_TARGET} PRIVATE ${header})
  target_include_directories(${web_TARGET} PRIVATE ${root})
endfunction()

# A header with the hash sources of every page's script, for the content policy of every answer.
function(quindle_web_policy)
  cmake_parse_arguments(PARSE_ARGV 0 web "" "TARGET;HEADER" "SCRIPTS")
  set(depends "")
  foreach(path IN LISTS web_SCRIPTS)
    get_filename_component(folder ${path} DIRECTORY)
    file(GLOB modules CONFIGURE_DEPENDS ${folder}/*.js)
    list(APPEND depends ${modules})
  endforeach()
  set(root ${CMAKE_CURRENT_BINARY_DIR}/web)
  set(header ${root}/${web_HEADER})
  string(REPLACE ";" "|" scripts_arg "${web_SCRIPTS}")
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DPOLICY=${header} "-DFILES=${scripts_arg}" -P ${QUINDLE_WEB_FILES_SCRIPT}
    DEPENDS ${depends} ${QUINDLE_WEB_FILES_SCRIPT}
    COMMENT "Writing ${web_HEADER} from the pages' scripts"
    VERBATIM)
  target_sources(${web_TARGET} PRIVATE ${header})
  # Public, for the tests that check the policy's lines.
  target_include_directories(${web_TARGET} PUBLIC ${root})
endfunction()

# Left alone when unchanged, so that nothing that includes it is built again.
function(quindle_web_write header code)
  file(WRITE ${header}.new "${code}")
  file(COPY_FILE ${header}.new ${header} ONLY_IF_DIFFERENT)
  file(REMOVE ${header}.new)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND POLICY)
  string(REPLACE "|" ";" files "${FILES}")
  set(sources "")
  foreach(path IN LISTS files)
    quindle_web_script_hash(${path} hash)
    list(APPEND sources "'${hash}'")
  endforeach()
  list(JOIN sources " " sources)
  set(code "// Written by the build from the pages' scripts.\n#pragma once\n\n#include <string_view>\n\n")
  string(APPEND code "namespace quindle::web {\n\ninline constexpr std::string_view scriptSources = \"${sources}\";\n\n")
  string(APPEND code "} // namespace quindle::web\n")
  quindle_web_write(${POLICY} "${code}")
endif()

if(CMAKE_SCRIPT_MODE_FILE AND HEADER)
  string(REPLACE "|" ";" names "${NAMES}")
  string(REPLACE "|" ";" files "${FILES}")
  set(code "// Written by the build from the page's web files; edit those.\n#pragma once\n\n")
  string(APPEND code "#include <string_view>\n\nnamespace ${NAMESPACE} {\n\n")
  foreach(name path IN ZIP_LISTS names files)
    if(path MATCHES "\\.js$")
      quindle_web_assemble(${path} text)
      quindle_web_literal(${name} "${text}" literal)
      string(APPEND code "${literal}\n")
    else()
      file(READ ${path} text)
      # Data the server parses when it builds the page: broken, it stops the build instead.
      if(path MATCHES "\\.json$")
        string(JSON type ERROR_VARIABLE broken TYPE "${text}")
        if(broken)
          message(FATAL_ERROR "${path}: ${broken}")
        endif()
      endif()
      quindle_web_literal(${name} "${text}" literal)
      string(APPEND code "${literal}\n")
    endif()
  endforeach()
  string(APPEND code "} // namespace ${NAMESPACE}\n")
  quindle_web_write(${HEADER} "${code}")
endif()
