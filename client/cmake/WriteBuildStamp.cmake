# Writes the build stamp (cmake -P, at every build): the source revision the build is made from,
# with "+" after it when tracked files have changes, its subject, commit time and branch, and the
# time of the build. Without git (a source archive) every member but built_at is "unknown" or
# empty. The file is rewritten only when the revision facts change, so an unchanged tree does not
# rebuild the resource; built_at is then the time of the first build of that revision.
# Inputs: SOURCE_DIR, OUTPUT.

function(git_output var)
  execute_process(COMMAND git -C "${SOURCE_DIR}" ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0)
    set(${var} "${out}" PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()

function(json_text var text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(sha "unknown")
set(subject "unknown")
set(committed "")
set(branch "unknown")
set(ENV{TZ} "UTC")  # so the commit time below is written in UTC
git_output(head rev-parse HEAD)
if(head)
  set(sha "${head}")
  git_output(changes status --porcelain --untracked-files=no)
  if(changes)
    string(APPEND sha "+")
  endif()
  git_output(subject log -1 --format=%s)
  git_output(committed log -1 --format=%cd --date=format-local:%Y-%m-%dT%H:%M:%SZ)
  git_output(branch rev-parse --abbrev-ref HEAD)
endif()

json_text(sha_json "${sha}")
json_text(subject_json "${subject}")
json_text(committed_json "${committed}")
json_text(branch_json "${branch}")
set(facts "${sha_json},${subject_json},${committed_json},${branch_json}")

set(previous "")
if(EXISTS "${OUTPUT}.facts")
  file(READ "${OUTPUT}.facts" previous)
endif()
if(NOT previous STREQUAL facts OR NOT EXISTS "${OUTPUT}")
  string(TIMESTAMP built_at "%Y-%m-%dT%H:%M:%SZ" UTC)
  file(WRITE "${OUTPUT}" "{\"sha\":${sha_json},\"subject\":${subject_json},\"committed\":${committed_json},\"branch\":${branch_json},\"built_at\":\"${built_at}\"}\n")
  file(WRITE "${OUTPUT}.facts" "${facts}")
endif()
