# Libraries opened on first use instead of at exec.
#
# tarnwick_lazy_library(ID FUNCTIONS name...)
#
# writes ${CMAKE_BINARY_DIR}/lazy/ID.s: for every listed function a hidden
# stub of the same name that jumps through a slot of its own. Every slot
# starts at a resolver that keeps the argument registers (rdi, rsi, rdx,
# rcx, r8, r9, rax for variadic calls, xmm0-7), asks tw_lazy_bind (in
# src/base/lazy/) to open the library and fill all slots, and jumps on to
# the real function. The stubs are hidden: the program exports none of
# them, so the library's own calls to its functions never come back here.
# A function called but not listed is an undefined reference at link time.
#
# Which files the library is opened from, and the check its users make
# first, live in src/base/lazy/lazy.cpp under the same ID.
set(TARNWICK_LAZY_STUBS "")

function(tarnwick_lazy_library id)
  cmake_parse_arguments(L "" "" "FUNCTIONS" ${ARGN})
  list(LENGTH L_FUNCTIONS count)
  set(table tw_lazy_table_${id})
  set(slots tw_lazy_slots_${id})
  set(s "# Written by cmake/lazy.cmake for the ${id} libraries; edit the list there.\n")
  string(APPEND s "\t.section .note.GNU-stack,\"\",@progbits\n")

  string(APPEND s "\t.section .rodata.str1.1,\"aMS\",@progbits,1\n")
  set(i 0)
  foreach(f ${L_FUNCTIONS})
    string(APPEND s ".Lname${i}:\n\t.asciz \"${f}\"\n")
    math(EXPR i "${i} + 1")
  endforeach()

  # What tw_lazy_bind reads: the names, the slots and how many there are.
  string(APPEND s "\t.section .data.rel.ro,\"aw\"\n\t.p2align 3\n.Lnames:\n")
  set(i 0)
  foreach(f ${L_FUNCTIONS})
    string(APPEND s "\t.quad .Lname${i}\n")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND s "\t.globl ${table}\n\t.hidden ${table}\n\t.type ${table}, @object\n\t.p2align 3\n${table}:\n")
  string(APPEND s "\t.quad .Lnames\n\t.quad ${slots}\n\t.quad ${count}\n\t.size ${table}, 24\n")

  string(APPEND s "\t.data\n\t.p2align 3\n\t.globl ${slots}\n\t.hidden ${slots}\n\t.type ${slots}, @object\n${slots}:\n")
  set(i 0)
  foreach(f ${L_FUNCTIONS})
    string(APPEND s "\t.quad .Lfirst${i}\n")
    math(EXPR i "${i} + 1")
  endforeach()
  math(EXPR bytes "${count} * 8")
  string(APPEND s "\t.size ${slots}, ${bytes}\n")

  string(APPEND s "\t.text\n")
  set(i 0)
  foreach(f ${L_FUNCTIONS})
    math(EXPR offset "${i} * 8")
    string(APPEND s "\t.p2align 4\n\t.globl ${f}\n\t.hidden ${f}\n\t.type ${f}, @function\n${f}:\n")
    string(APPEND s "\tjmp *${slots}+${offset}(%rip)\n\t.size ${f}, .-${f}\n")
    string(APPEND s ".Lfirst${i}:\n\tmovl $${i}, %r11d\n\tjmp .Lresolve\n")
    math(EXPR i "${i} + 1")
  endforeach()

  # Entered as the stub was: the stack one return address below 16-byte
  # alignment, the call's arguments in their registers, r11 the slot.
  string(APPEND s [=[
	.p2align 4
.Lresolve:
	pushq %rbp
	movq %rsp, %rbp
	subq $192, %rsp
	movq %rdi, 0(%rsp)
	movq %rsi, 8(%rsp)
	movq %rdx, 16(%rsp)
	movq %rcx, 24(%rsp)
	movq %r8, 32(%rsp)
	movq %r9, 40(%rsp)
	movq %rax, 48(%rsp)
	movq %r11, 56(%rsp)
	movaps %xmm0, 64(%rsp)
	movaps %xmm1, 80(%rsp)
	movaps %xmm2, 96(%rsp)
	movaps %xmm3, 112(%rsp)
	movaps %xmm4, 128(%rsp)
	movaps %xmm5, 144(%rsp)
	movaps %xmm6, 160(%rsp)
	movaps %xmm7, 176(%rsp)
]=])
  string(APPEND s "\tleaq ${table}(%rip), %rdi\n\tcall tw_lazy_bind\n")
  string(APPEND s [=[
	movq 0(%rsp), %rdi
	movq 8(%rsp), %rsi
	movq 16(%rsp), %rdx
	movq 24(%rsp), %rcx
	movq 32(%rsp), %r8
	movq 40(%rsp), %r9
	movq 48(%rsp), %rax
	movq 56(%rsp), %r11
	movaps 64(%rsp), %xmm0
	movaps 80(%rsp), %xmm1
	movaps 96(%rsp), %xmm2
	movaps 112(%rsp), %xmm3
	movaps 128(%rsp), %xmm4
	movaps 144(%rsp), %xmm5
	movaps 160(%rsp), %xmm6
	movaps 176(%rsp), %xmm7
	movq %rbp, %rsp
	popq %rbp
]=])
  string(APPEND s "\tleaq ${slots}(%rip), %r10\n\tjmp *(%r10,%r11,8)\n")

  set(out ${CMAKE_BINARY_DIR}/lazy/${id}.s)
  # Rewritten only when it changes, so a configure rebuilds nothing.
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL s)
    file(WRITE ${out} "${s}")
  endif()
  set_source_files_properties(${out} PROPERTIES GENERATED TRUE LANGUAGE ASM)
  list(APPEND TARNWICK_LAZY_STUBS ${out})
  set(TARNWICK_LAZY_STUBS ${TARNWICK_LAZY_STUBS} PARENT_SCOPE)
endfunction()
