; The DOS image's header and the thunk through which every host call enters the
; driver's C++ code.
;
; The compiler's code runs in one flat 64 KiB segment: it takes CS = DS = ES =
; SS and the high half of ESP clear. The thunk sets that up on a stack inside
; the image, hands the host's SS:SP to the dispatcher, which reads the arguments
; where the host pushed them, and puts the host's registers back. A host call
; leaves 44 bytes on the host's stack below its return address: the stub's
; return and slot word, the eight 32-bit registers and DS, ES, FS, GS.

        bits    16
        extern  op_DriverEntry
        extern  vidi_description_text
        extern  vidi_dispatch
        extern  vidi_stack_top
        global  vidi_thunk

        section .header progbits alloc exec nowrite align=1
        jmp     near start                      ; offset 0: the host far-calls here
        dw      vidi_description_text           ; offset 3: DescriptionPointer ...
description_segment:
        dw      0                               ; ... its segment, fixed up at load
                                                ; offset 7: SignOnBanner (.banner)

        section .dosrelocs noalloc
        dw      description_segment

        section .text
; The far call of a host arrives with the host's stack. A DOS that starts this
; file as a program arrives with SS:SP at the header's values, the image's own
; stack top, which no host's stack can be: it is told what the file is and the
; program ends, instead of taking the program's stack for a HostBlock pointer.
start:
        push    ax
        push    bx
        mov     ax, ss
        mov     bx, cs
        cmp     ax, bx
        jne     .host
        cmp     sp, vidi_stack_top - 4
        je      not_a_program
.host:
        pop     bx
        pop     ax
        jmp     op_DriverEntry

not_a_program:
        mov     ds, bx
        mov     dx, not_a_program_text
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

; Entered from a stub with the slot word on the host's stack (0xFFFF: DriverEntry).
vidi_thunk:
        pushad
        push    ds
        push    es
        push    fs
        push    gs
        mov     bp, sp                          ; bp+42: slot word, bp+44: far return
        mov     ax, cs
        mov     ds, ax
        mov     es, ax
        mov     [host_ss], ss
        mov     [host_sp], sp
        movzx   eax, word [ss:bp + 42]          ; dispatcher's arguments: EAX slot,
        movzx   edx, word [host_ss]             ; EDX the host's SS,
        lea     cx, [bp + 44]                   ; ECX the host's SP at the far return
        movzx   ecx, cx
        mov     bx, ds
        mov     ss, bx
        mov     esp, vidi_stack_top             ; right after SS: no interrupt between
        cld
        call    dword vidi_dispatch             ; result in EAX: AX, and DX in the high half
        mov     ss, [host_ss]
        mov     sp, [host_sp]
        mov     bp, sp
        mov     [ss:bp + 36], eax               ; into the saved EAX ...
        shr     eax, 16
        mov     [ss:bp + 28], ax                ; ... and the saved DX
        pop     gs
        pop     fs
        pop     es
        pop     ds
        popad
        ret     2                               ; back to the stub, without the slot word

        section .rodata
not_a_program_text:
        db      "VIDI.EXE is a display driver: the host program that uses it loads it.", 13, 10, "$"

        section .bss nobits alloc noexec write align=2
host_ss:
        resw    1
host_sp:
        resw    1
