/*
 * Calls a driver export the way the Delphi host does: first argument in
 * EAX, second in EDX, for pause an 8-byte double pushed on the stack for
 * the callee to remove. Around the call it records what the contract
 * promises to keep: EBX, ESI, EDI, EBP (loaded with sentinels), the stack
 * pointer, and the x87 status and tag words; it can also run the call under
 * a given x87 control word, as a host with unmasked exceptions would, and
 * records the control word in effect before the call and after it.
 *
 *   uint32_t host_call_thunk(struct host_call_frame*)   cdecl
 *
 * Frame offsets (all 32-bit):
 *   0 fn  4 eax_in  8 edx_in  12 push_double  16 lo  20 hi
 *   24 eax_out  28 ebx_out  32 esi_out  36 edi_out  40 ebp_out
 *   44 esp_delta  48 sw_before  52 sw_after  56 tag_before  60 tag_after
 *   64 control_word (0: leave as it is)  68 cw_before  72 cw_after
 */
    .bss
    .align 4
frame_ptr:  .space 4
fn_ptr:     .space 4
esp_before: .space 4
esp_after:  .space 4
saved_cw:   .space 4
fpu_env:    .space 28

    .text
    .globl _host_call_thunk
_host_call_thunk:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%esp), %ecx
    movl %ecx, frame_ptr
    movl (%ecx), %eax
    movl %eax, fn_ptr

    fnstcw saved_cw
    cmpl $0, 64(%ecx)
    je 1f
    fnclex
    fldcw 64(%ecx)
1:
    fnstcw 68(%ecx)
    fnstenv fpu_env          /* masks exceptions as a side effect ... */
    fldenv fpu_env           /* ... so put the environment straight back */
    movzwl fpu_env+8, %eax
    movl %eax, 56(%ecx)
    fnstsw %ax
    movzwl %ax, %eax
    movl %eax, 48(%ecx)

    movl %esp, esp_before
    cmpl $0, 12(%ecx)
    je 2f
    pushl 20(%ecx)           /* high half of the double */
    pushl 16(%ecx)           /* low half, directly above the return address */
2:
    movl 4(%ecx), %eax
    movl 8(%ecx), %edx
    movl $0xB0B0B0B1, %ebx
    movl $0x51515151, %esi
    movl $0xD1D1D1D1, %edi
    movl $0xE8E8E8E8, %ebp
    call *fn_ptr
    movl %esp, esp_after

    movl frame_ptr, %ecx
    movl %eax, 24(%ecx)
    movl %ebx, 28(%ecx)
    movl %esi, 32(%ecx)
    movl %edi, 36(%ecx)
    movl %ebp, 40(%ecx)
    movl esp_after, %eax
    subl esp_before, %eax
    movl %eax, 44(%ecx)
    fnstsw %ax
    movzwl %ax, %eax
    movl %eax, 52(%ecx)
    fnstcw 72(%ecx)
    fnstenv fpu_env
    fldenv fpu_env
    movzwl fpu_env+8, %eax
    movl %eax, 60(%ecx)
    fnclex
    fldcw saved_cw

    movl esp_before, %esp    /* whatever the callee did to the stack */
    movl 24(%ecx), %eax
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
