; Paint: a small drawing script. Rules turn a shape, its size and a brush
; into lines of text, drawn one row per firing.
;
; Inputs: (input shape square|triangle|diamond) (input size N) (input brush CHAR).

; The counter is named ?k: bind in a function also reaches the variables of
; the rule that calls it, and the rules here use ?i.
(deffunction repeat (?text ?n)
   (bind ?out "")
   (bind ?k 0)
   (while (< ?k ?n) do
      (bind ?out (str-cat ?out ?text))
      (bind ?k (+ ?k 1)))
   ?out)

(defrule begin
   (input shape ?s)
   (input size ?n&:(integerp ?n)&:(> ?n 0))
   =>
   (printout t "Drawing a " ?s " of size " ?n ":" crlf)
   (assert (row 1)))

(defrule square-row
   (input shape square) (input size ?n) (input brush ?b)
   ?r <- (row ?i&:(<= ?i ?n))
   =>
   (retract ?r)
   (printout t (repeat (str-cat ?b " ") ?n) crlf)
   (assert (row (+ ?i 1))))

(defrule triangle-row
   (input shape triangle) (input size ?n) (input brush ?b)
   ?r <- (row ?i&:(<= ?i ?n))
   =>
   (retract ?r)
   (printout t (repeat " " (- ?n ?i)) (repeat (str-cat ?b " ") ?i) crlf)
   (assert (row (+ ?i 1))))

(defrule diamond-row
   (input shape diamond) (input size ?n) (input brush ?b)
   ?r <- (row ?i&:(< ?i (* 2 ?n)))
   =>
   (retract ?r)
   (bind ?w (if (<= ?i ?n) then ?i else (- (* 2 ?n) ?i)))
   (printout t (repeat " " (- ?n ?w)) (repeat (str-cat ?b " ") ?w) crlf)
   (assert (row (+ ?i 1))))

(defrule unknown-shape
   (input shape ?s&~square&~triangle&~diamond)
   =>
   (printout t "Cannot draw a " ?s "." crlf))
