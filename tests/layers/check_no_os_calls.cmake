# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when an object of the given static libraries calls the operating system:
# a system call's C library function, std::filesystem, threads. The link graph
# keeps the operating-system libraries away from the cores (TavimoLayers.cmake);
# this catches a call written straight into a core's own source.
#   cmake -DNM=<nm> -DLIBRARIES=<a;b;...> -P check_no_os_calls.cmake
set(os_calls
  open open64 openat openat64 creat read write pread pread64 pwrite pwrite64 readv writev
  close lseek lseek64 dup dup2 dup3 fcntl fcntl64 ioctl flock fsync fdatasync ftruncate
  stat stat64 fstat fstat64 lstat lstat64 fstatat statx access faccessat
  mkdir mkdirat rmdir unlink unlinkat rename renameat renameat2 link symlink readlink
  readlinkat chmod fchmod chown fchown opendir fdopendir readdir readdir64 closedir
  mmap mmap64 munmap mprotect shm_open shm_unlink memfd_create
  pipe pipe2 mkfifo mkfifoat socket socketpair bind connect listen accept accept4
  send sendto sendmsg recv recvfrom recvmsg poll ppoll select pselect epoll_create1
  epoll_ctl epoll_wait eventfd
  fork vfork execve execv execvp execvpe execl execlp posix_spawn posix_spawnp
  waitpid wait4 kill raise getpid getppid gettid getuid geteuid getgid setuid setgid
  setresuid setresgid nanosleep clock_nanosleep usleep sleep
  fopen fopen64 fdopen fclose fread fwrite fputs fprintf printf puts syslog)
list(JOIN os_calls "|" alternatives)
set(pattern "^(${alternatives})$|^_ZNSt10filesystem|^_ZNSt6thread|^pthread_|^sd_")

set(found)
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} --undefined-only --format=posix ${library}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm could not read ${library}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ ]+" symbol "${line}")
    if(symbol MATCHES "${pattern}")
      get_filename_component(name ${library} NAME)
      list(APPEND found "${name}: ${symbol}")
    endif()
  endforeach()
endforeach()
if(found)
  list(REMOVE_DUPLICATES found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "A core library calls the operating system:\n  ${shown}")
endif()
list(LENGTH LIBRARIES count)
message(STATUS "${count} libraries call no operating-system service")
