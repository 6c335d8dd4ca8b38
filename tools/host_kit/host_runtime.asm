; The VIDI host kit's start of a host program, and its far call.
;
; vidi_far_call(offset, segment, words, count), called from clang's 16-bit
; code (a 32-bit near call, the arguments in 32-bit stack slots): pushes the
; count words at `words`, first first, far-calls segment:offset and returns
; DX:AX in EAX. vidi_far_call_slip is SP after the call less SP before the
; pushes: 0 when the callee removed exactly its arguments; SP is put back
; either way.

        bits    16
        extern  main
        extern  vidi_bss_start
        extern  vidi_bss_end
        extern  vidi_program_paragraphs
        global  vidi_start
        global  vidi_far_call
        global  vidi_far_call_slip

; DOS starts the program with CS = DS = ES = SS = its PSP (the header puts the
; code and stack segments 10h paragraphs below the load image, whose first
; byte is thus at offset 100h) and SP at the top of the stack.
        section .start progbits alloc exec nowrite align=1
vidi_start:
        movzx   esp, sp                 ; the compiler's code takes the high half clear
        cld
        mov     di, vidi_bss_start      ; DOS does not zero the memory past the file
        mov     cx, vidi_bss_end
        sub     cx, di
        xor     al, al
        rep     stosb
        mov     ah, 4Ah                 ; keep only what the program needs (ES = PSP)
        mov     bx, vidi_program_paragraphs
        int     21h
        call    dword main
        mov     ah, 4Ch                 ; AL: main's result
        int     21h

        section .text
vidi_far_call:
        push    ebp
        mov     ebp, esp
        push    esi
        push    ebx
        mov     ax, [ebp + 8]           ; the target as a far pointer: offset, segment
        mov     [target], ax
        mov     ax, [ebp + 12]
        mov     [target + 2], ax
        mov     [saved_sp], sp
        mov     si, [ebp + 16]          ; words
        mov     cx, [ebp + 20]          ; count
        jcxz    .call
.push:  push    word [si]
        add     si, 2
        loop    .push
.call:  call    far [target]
        mov     bx, sp
        sub     bx, [saved_sp]
        mov     [vidi_far_call_slip], bx
        mov     sp, [saved_sp]
        shl     edx, 16
        mov     dx, ax
        mov     eax, edx
        pop     ebx
        pop     esi
        pop     ebp
        o32 ret

        section .bss nobits alloc noexec write align=2
target:
        resw    2
saved_sp:
        resw    1
vidi_far_call_slip:
        resw    1
