; Project scheduling.
;
; Each task has a duration in days; a (needs <task> <prerequisite>) fact says
; that a task may start only when another has finished. A task whose
; prerequisites are all scheduled starts at the latest finish among them;
; scheduling a task releases the tasks that wait for it. When nothing is
; left to schedule, the plan is printed in order of start and the length of
; the project is reported.

(deftemplate task "A job of the project"
   (slot name)
   (slot duration (type INTEGER) (default 1))
   (slot earliest (type INTEGER) (default 0))
   (slot finish (type INTEGER) (default 0))
   (slot state (default waiting)))

(deffacts project
   (task (name foundation) (duration 3))
   (task (name walls) (duration 5))
   (task (name roof) (duration 2))
   (task (name plumbing) (duration 4))
   (task (name wiring) (duration 3))
   (task (name painting) (duration 2))
   (needs walls foundation)
   (needs roof walls)
   (needs plumbing foundation)
   (needs wiring walls)
   (needs painting roof)
   (needs painting plumbing)
   (needs painting wiring))

; A task with no prerequisite left is scheduled at its earliest start.
(defrule schedule-task
   ?t <- (task (name ?n) (state waiting) (earliest ?e) (duration ?d))
   (not (needs ?n ?))
   =>
   (modify ?t (state scheduled) (finish (+ ?e ?d))))

; A scheduled task releases its successors, moving their earliest start.
(defrule release-successor
   (task (name ?p) (state scheduled) (finish ?f))
   ?need <- (needs ?s ?p)
   ?t <- (task (name ?s) (state waiting) (earliest ?e))
   =>
   (retract ?need)
   (modify ?t (earliest (max ?e ?f))))

; The plan, earliest start first: the task printed is the scheduled one
; that starts first among those not yet printed (the shorter one first when
; two start on the same day).
(defrule print-next
   (declare (salience -10))
   ?t <- (task (name ?n) (state scheduled) (earliest ?e) (finish ?f) (duration ?d))
   (not (task (state scheduled) (earliest ?e2&:(< ?e2 ?e))))
   (not (task (state scheduled) (earliest ?e) (duration ?d2&:(< ?d2 ?d))))
   =>
   (format t "%-10s days %2d to %2d%n" ?n ?e ?f)
   (modify ?t (state printed)))

(defrule project-length
   (declare (salience -20))
   (task (state printed) (finish ?f))
   (not (task (state printed) (finish ?g&:(> ?g ?f))))
   =>
   (printout t "The project takes " ?f " days." crlf))

(defrule unschedulable
   (declare (salience -20))
   (task (name ?n) (state waiting))
   =>
   (printout t "Task " ?n " can never start: its prerequisites form a cycle." crlf))

(reset)
(run)
