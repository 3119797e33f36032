# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source of the platform layer calls a system call other than
# through posix_io's door (posix::Sys, posix::SysOnce, posix::Fd and the whole
# reads and writes), retries EINTR by hand or closes a descriptor itself.
# Calls that cannot fail or block (geteuid, getpid, gettid) are not counted.
#   cmake -DROOT=<source tree> -P check_platform_calls.cmake
set(calls
  open openat creat read write pread pwrite readv writev close lseek dup dup2 dup3 fcntl ioctl
  flock fsync fdatasync ftruncate stat lstat fstat fstatat statx access faccessat mkdir mkdirat
  rmdir unlink unlinkat rename renameat renameat2 link linkat symlink readlink readlinkat chmod
  fchmod chown fchown opendir fdopendir readdir closedir getdents64 mmap munmap mprotect
  shm_open shm_unlink memfd_create pipe pipe2 mkfifo mkfifoat socket socketpair bind connect
  listen accept accept4 send sendto sendmsg recv recvfrom recvmsg poll ppoll select epoll_wait
  kill sigaction getrandom nanosleep)
list(JOIN calls "|" alternatives)
set(direct_call "(^|[^A-Za-z0-9_.>:])(::)?(${alternatives})\\(")

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/platform/*.cpp ${ROOT}/src/platform/*.h)
# posix_io is the door itself; the Qt side (forms, the loop's notifier) calls
# Qt, whose connect() is no socket call.
list(FILTER sources EXCLUDE REGEX "^src/platform/os/posix_io\\.(h|cpp)$")
list(FILTER sources EXCLUDE REGEX "^src/platform/(forms|threadmsg/qt)/")
set(found)
foreach(source IN LISTS sources)
  file(STRINGS ${ROOT}/${source} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${direct_call}")
      list(APPEND found "${source}:${number}: ${CMAKE_MATCH_3}(")
    elseif(code MATCHES "EINTR")
      list(APPEND found "${source}:${number}: a hand-written EINTR retry")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "System calls outside posix_io's door:\n  ${shown}")
endif()
list(LENGTH sources count)
message(STATUS "${count} platform sources call the system through posix_io only")
