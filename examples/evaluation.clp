; Personnel evaluation: scores an employee from experience, rating,
; finished projects and days absent, and names a category.
;
; Inputs: (input experience YEARS) (input rating 1..5) (input projects N)
; (input absences DAYS).

(defglobal ?*score* = 0)

(deffunction add-points (?points ?why)
   (bind ?*score* (+ ?*score* ?points))
   (printout t (if (>= ?points 0) then "+" else "") ?points "  " ?why crlf))

(defrule experience
   (input experience ?y&:(numberp ?y))
   =>
   (add-points (min 20 (* 2 (integer ?y))) "experience"))

(defrule rating
   (input rating ?r&:(numberp ?r))
   =>
   (add-points (* 10 (integer ?r)) "manager's rating"))

(defrule projects
   (input projects ?p&:(numberp ?p))
   =>
   (add-points (* 3 (integer ?p)) "finished projects"))

(defrule absences
   (input absences ?d&:(> ?d 10))
   =>
   (add-points (- 0 (integer (- ?d 10))) "days absent beyond ten"))

(defrule category
   (declare (salience -10))
   =>
   (bind ?c (if (>= ?*score* 70) then excellent
             else (if (>= ?*score* 45) then good
             else (if (>= ?*score* 25) then adequate else needs-support))))
   (assert (category ?c))
   (printout t "Score " ?*score* ": " ?c crlf))
