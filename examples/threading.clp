; Threading: a long run for a worker thread. It counts down from the limit,
; one rule firing per step, and reports progress; the window runs it on a
; thread of its own and can halt it at any time.
;
; Input: (input limit N).

(defrule start
   (input limit ?n&:(integerp ?n))
   =>
   (printout t "Counting down from " ?n crlf)
   (assert (count ?n)))

(defrule step
   ?c <- (count ?n&:(> ?n 0))
   =>
   (retract ?c)
   (if (= (mod ?n 50000) 0) then (printout t "  " ?n " to go" crlf))
   (assert (count (- ?n 1))))

(defrule done
   (count 0)
   =>
   (printout t "Done." crlf))
